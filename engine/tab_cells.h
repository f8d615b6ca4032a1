// Cells of the tab-delimited text that workbooks and JSON files are turned into.
#pragma once

#include <string>
#include <string_view>

namespace quellon {

// Appends a cell, quoted (quotes doubled) when it holds a tab, a line break or a quote, so the
// table reader gives back exactly its text.
inline void AppendTabCell(std::string& out, std::string_view cell) {
  if (cell.find_first_of("\t\r\n\"") == std::string_view::npos) {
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

}  // namespace quellon
