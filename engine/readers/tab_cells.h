// Cells of the tab-delimited text that workbooks and JSON files are turned into.
#pragma once

#include <string>
#include <string_view>

#include "quellon/table_text.h"

namespace quellon {

// Appends a cell, quoted (quotes doubled) when it holds a tab, a line break, a quote or the
// byte that starts a run of empty cells, so the table reader gives back exactly its text.
inline void AppendTabCell(std::string& out, std::string_view cell) {
  if (cell.find_first_of(std::string_view("\t\r\n\"\x1E", 5)) == std::string_view::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (const char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Appends the cell of column `column` to a line whose last cell so far is in column `last`
// (-1 for none). The empty cells between are tabs; a long run of them (a cell far to the
// right of a sparse row) is one run field, so a line costs what its cells cost.
inline void AppendTabCellAt(std::string& out, long& last, long column, std::string_view cell) {
  const long empty = column - last - 1;
  if (last >= 0) out += '\t';
  if (empty >= 8) {
    out += EmptyRunMark;
    out += std::to_string(empty);
    out += '\t';
  } else {
    out.append(static_cast<std::size_t>(empty), '\t');
  }
  AppendTabCell(out, cell);
  last = column;
}

}  // namespace quellon
