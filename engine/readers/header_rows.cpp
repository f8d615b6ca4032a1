#include "readers/header_rows.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/errors.h"
#include "quellon/table_formats.h"
#include "readers/cell_reading.h"
#include "readers/table_readers.h"

namespace quellon {

std::string_view FileStem(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

namespace {

// Where the first line that holds the columns named starts, and how many lines stand before
// it; nothing when no line does. Lines before the table (a log's title, a first table of
// other columns) are so passed over.
std::optional<std::pair<std::size_t, long long>> FindHeaderRow(const TableText& table,
                                                               const ImportSettings& settings,
                                                               bool withFilters) {
  const std::string_view text = table.Text();
  const std::string_view rtName = TrimCell(settings.rtColumn);
  if (rtName.empty()) return std::nullopt;
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  long long line = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view lineText = text.substr(pos, end - pos);
    // Most lines do not hold the RT column's name at all.
    if (lineText.find(rtName) != std::string_view::npos) {
      try {
        TableReader reader(lineText, 1, table.emptyRuns);
        if (reader.Next(fields) && HoldsColumns(HeaderNames(fields), settings, withFilters))
          return std::make_pair(pos, line);
      } catch (const TableError&) {
        // A quote the line does not close: not a header row.
      }
    }
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    pos = end + 1;
    ++line;
  }
  return std::nullopt;
}
}  // namespace

// The header texts of a record: without the blanks around them, and without the unnamed
// empty columns that a delimiter at the end of every line makes (PsychoPy).
std::vector<std::string> HeaderNames(const std::vector<std::string_view>& fields) {
  std::size_t named = fields.size();
  while (named > 0 && TrimCell(fields[named - 1]).empty()) --named;
  std::vector<std::string> header;
  header.reserve(named);
  for (std::size_t i = 0; i < named; ++i) header.emplace_back(TrimCell(fields[i]));
  return header;
}

std::vector<std::string> ReadHeader(TableReader& reader, std::string_view tableName) {
  std::vector<std::string_view> fields;
  if (!reader.Next(fields))
    throw TableError(!reader.Failure().empty() ? reader.Failure()
                                               : "The table " + Quoted(tableName) + " is empty.");
  if (reader.MoreFields())
    throw TableError("The header of " + Quoted(tableName) + " has more than " +
                     std::to_string(MaxTableColumns) + " columns.");
  std::vector<std::string> header = HeaderNames(fields);
  // The rows' cells beyond the header's columns are never used.
  reader.SetMaxFields(std::max<std::size_t>(header.size(), 1));
  return header;
}

// True when the record repeats the header, as in per-participant files joined into one; a
// byte-order mark of the joined file may stand before it.
bool IsHeaderAgain(const std::vector<std::string_view>& fields,
                   const std::vector<std::string>& header, bool moreFields) {
  if (moreFields || fields.size() < header.size() || header.empty()) return false;
  std::string_view first = TrimCell(fields[0]);
  if (!first.empty() && first.front() == '\xEF' && first.substr(0, 3) == "\xEF\xBB\xBF")
    first = TrimCell(first.substr(3));
  if (!SameText(first, header[0])) return false;
  for (std::size_t i = 1; i < fields.size(); ++i)
    if (!SameText(TrimCell(fields[i]),
                  i < header.size() ? std::string_view(header[i]) : std::string_view()))
      return false;
  return true;
}

bool UsesFileName(const ImportSettings& settings) {
  return TrimCell(settings.subjectColumn) == FileNameColumn;
}

// True when the header has every column the table names and (withFilters) the filters name.
bool HoldsColumns(const std::vector<std::string>& header, const ImportSettings& settings,
                  bool withFilters) {
  auto has = [&](std::string_view name) {
    return std::find(header.begin(), header.end(), TrimCell(name)) != header.end();
  };
  if (!UsesFileName(settings) && !has(settings.subjectColumn)) return false;
  for (std::string_view name : ConditionColumns(settings.conditionColumn, header))
    if (!has(name)) return false;
  if (!has(settings.rtColumn)) return false;
  if (!settings.soaColumn.empty() && !has(settings.soaColumn)) return false;
  if (!settings.groupColumn.empty() && !has(settings.groupColumn)) return false;
  if (!settings.contrastColumn.empty() && !has(settings.contrastColumn)) return false;
  if (withFilters) {
    for (const RowFilter& f : settings.keep)
      if (!has(f.column)) return false;
    for (const RowFilter& f : settings.drop)
      if (!has(f.column)) return false;
  }
  return true;
}

// A message about a row, naming the file the row is in when the table has several.
std::string InFile(const std::string& message, std::string_view file, bool severalFiles) {
  if (!severalFiles || message.rfind("Row ", 0) != 0) return message;
  return "File " + Quoted(file) + ", row " + message.substr(4);
}

// `budget`: what the text made of a workbook or JSON file may take, shared by the files.
FileTable ReadFileTable(const TableFile& file, const ImportSettings& settings,
                        std::size_t& budget) {
  FileTable table;
  table.name = file.name;
  table.stem = FileStem(file.name);
  const bool headerless = !settings.columns.empty();
  // A table without a header row starts with its first line, unless lines are skipped.
  table.text =
      ReadTable(file.bytes, file.name, settings.sheet,
                headerless && settings.skipRows == GuessSkipRows ? 0 : settings.skipRows, &budget);
  if (!headerless && settings.skipRows == GuessSkipRows)
    table.headerFound = FindHeaderByColumns(table.text, settings);
  if (headerless) {
    for (const std::string& name : settings.columns) table.header.emplace_back(TrimCell(name));
  } else {
    TableReader reader(table.text);
    table.header = ReadHeader(reader, file.name);
  }
  return table;
}

bool FindHeaderByColumns(TableText& table, const ImportSettings& settings) {
  // A column that only a filter names may be missing from a file (it is empty there).
  auto found = FindHeaderRow(table, settings, true);
  if (!found) found = FindHeaderRow(table, settings, false);
  // Only lines after the first line's guess are passed over: a title line that happens to
  // hold the names stays a title.
  if (!found || found->second <= table.skippedLines) return false;
  table.headerStart = found->first;
  table.skippedLines = found->second;
  table.skippedByGuess = false;
  return found->second > 0;
}

std::vector<std::string> TableHeader(const TableText& table) {
  TableReader reader(table);
  return Caught([&] { return ReadHeader(reader, ""); }).value_or({});
}

std::vector<std::string> DistinctValues(const TableText& table, std::string_view column,
                                        std::size_t limit) {
  TableReader reader(table);
  const Outcome<std::vector<std::string>> read = Caught([&] { return ReadHeader(reader, ""); });
  if (!read) return {};
  const std::vector<std::string>& header = *read;
  // A condition made of columns joined by "+": their cells joined by "+".
  std::vector<std::size_t> cols;
  for (const std::string_view name : ConditionColumns(column, header)) {
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) return {};
    cols.push_back(static_cast<std::size_t>(at - header.begin()));
  }
  std::vector<std::string> values;
  std::unordered_map<std::string, bool> seen;
  std::vector<std::string_view> fields;
  while (values.size() < limit && reader.Next(fields)) {
    if (IsHeaderAgain(fields, header, reader.MoreFields())) continue;
    std::string value;
    bool any = false;
    for (std::size_t k = 0; k < cols.size(); ++k) {
      const std::string_view cell = cols[k] < fields.size() ? TrimCell(fields[cols[k]]) : "";
      if (k > 0) value += '+';
      value += cell;
      any = any || !cell.empty();
    }
    if (any && seen.emplace(value, true).second) values.push_back(value);
  }
  return values;
}

std::vector<std::string_view> ConditionColumns(std::string_view name,
                                               const std::vector<std::string>& header) {
  name = TrimCell(name);
  if (name.find('+') == std::string_view::npos ||
      std::find(header.begin(), header.end(), name) != header.end())
    return {name};
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t plus = name.find('+');
    parts.push_back(TrimCell(name.substr(0, plus)));
    if (plus == std::string_view::npos) break;
    name.remove_prefix(plus + 1);
  }
  return parts;
}

}  // namespace quellon
