// Header rows of a trial table: the columns by name, a header row found among the lines
// before it or repeated among the rows, and one file of a table read up to its header.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "quellon/message_text.h"
#include "quellon/table_text.h"
#include "quellon/trial_columns.h"
#include "quellon/trial_table.h"

namespace quellon {

// No column: a name the header does not have, or a subject taken from the file's name.
constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);

class ColumnIndex {
 public:
  ColumnIndex(const std::vector<std::string>& header, std::string_view tableName)
      : header_(header), tableName_(tableName) {}
  // The column's index; NoColumn when the header does not have it. A name the header
  // repeats (Presentation's "Uncertainty") cannot say which column it means.
  std::size_t Find(std::string_view column) const {
    const std::string_view wanted = TrimCell(column);
    const auto first = std::find(header_.begin(), header_.end(), wanted);
    if (first == header_.end()) return NoColumn;
    if (std::find(first + 1, header_.end(), wanted) != header_.end())
      throw TableError("Column " + Quoted(wanted) + " appears more than once in the header of " +
                       Quoted(tableName_) + ", so its name does not say which one is meant.");
    return static_cast<std::size_t>(first - header_.begin());
  }
  std::size_t operator()(std::string_view column) const {
    const std::size_t found = Find(column);
    if (found != NoColumn) return found;
    std::string message = "Column " + Quoted(TrimCell(column)) + " not found in the header of " +
                          Quoted(tableName_) + ". Its columns:";
    for (std::size_t i = 0; i < header_.size() && i < 30; ++i)
      message += (i == 0 ? " " : ", ") + Quoted(header_[i]);
    if (header_.size() > 30) message += ", ...";
    throw TableError(message + ".");
  }

 private:
  const std::vector<std::string>& header_;
  std::string_view tableName_;
};
// The header texts of a record: without the blanks around them, and without the unnamed
// empty columns that a delimiter at the end of every line makes (PsychoPy).
std::vector<std::string> HeaderNames(const std::vector<std::string_view>& fields);

// The header row, the reader's next record; TableError for an empty table or a header of
// more than MaxTableColumns columns. The reader then keeps no more fields than it has.
std::vector<std::string> ReadHeader(TableReader& reader, std::string_view tableName);

// True when the record repeats the header, as in per-participant files joined into one.
bool IsHeaderAgain(const std::vector<std::string_view>& fields,
                   const std::vector<std::string>& header, bool moreFields);

// True when the subject is taken from the file's name ("@file").
bool UsesFileName(const ImportSettings& settings);

// True when the header has every column the table names and (withFilters) the filters name.
bool HoldsColumns(const std::vector<std::string>& header, const ImportSettings& settings,
                  bool withFilters);

// A message about a row, naming the file the row is in when the table has several.
std::string InFile(const std::string& message, std::string_view file, bool severalFiles);

// One file of the table: its text from the header row on, and its header.
struct FileTable {
  std::string_view name;
  std::string_view stem;  // the subject of "@file"
  TableText text;
  std::vector<std::string> header;
  bool headerFound = false;
  // A table held as columns (a data frame): its rows are read from them, not from `text`,
  // the cells being what the columns' tab-separated text would hold. The header names the
  // subject, condition and RT columns, then the SOA column (with `soa`), then the others.
  const TrialColumns* columns = nullptr;
};

// The file's name without its folder and extension: the subject of "@file".
std::string_view FileStem(std::string_view name);

// Reads one file of a table up to its header row. `budget`: what the text made of a workbook
// or JSON file may take, shared by the files.
FileTable ReadFileTable(const TableFile& file, const ImportSettings& settings, std::size_t& budget);

}  // namespace quellon
