#include "quellon/trial_columns.h"

#include "readers/table_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/errors.h"
#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "readers/header_rows.h"
#include "readers/import_pass.h"
#include "readers/tab_cells.h"

namespace quellon {
namespace {

void AppendNumber(std::string& text, double value) {
  // NaN and infinities are no RT: an empty cell, an omission.
  if (std::isfinite(value)) text += ShortestDouble(value);
}

// "Row N" of the table's text is row N - 1 of the data: the text has a header row.
std::string DataRows(const std::string& message) {
  if (message.rfind("Row ", 0) != 0) return message;
  std::size_t end = 4;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  if (end == 4) return message;
  const long long row = std::stoll(message.substr(4, end - 4));
  return "Row " + std::to_string(row - 1) + message.substr(end);
}

TrialImport ImportColumns(const TrialColumns& columns, const ImportSettings& settings,
                          std::string_view tableName) {
  const std::size_t rows = columns.rt.size();
  bool sameLength = columns.subject.size() == rows && columns.condition.size() == rows &&
                    (columns.soa.empty() || columns.soa.size() == rows);
  for (const auto& [name, cells] : columns.other) sameLength = sameLength && cells.size() == rows;
  if (!sameLength)
    throw TableError("The columns of " + std::string(tableName) +
                     " differ in length: each must have a cell for every trial.");
  ImportSettings own = settings;
  own.columns.clear();
  own.skipRows = 0;
  if (columns.soa.empty()) own.soaColumn.clear();
  if (!own.soaColumn.empty() && own.soaColumn == own.rtColumn)
    throw TableError("The SOA column and the RT column must differ.");
  // A tab-separated text: the reader detects the tab from the header row.
  std::string text;
  text.reserve(rows * 24 + 64);
  AppendTabCell(text, own.subjectColumn);
  text += '\t';
  AppendTabCell(text, own.conditionColumn);
  text += '\t';
  AppendTabCell(text, own.rtColumn);
  if (!own.soaColumn.empty()) {
    text += '\t';
    AppendTabCell(text, own.soaColumn);
  }
  for (const auto& [name, cells] : columns.other) {
    text += '\t';
    AppendTabCell(text, name);
  }
  text += '\n';
  for (std::size_t r = 0; r < rows; ++r) {
    AppendTabCell(text, columns.subject[r]);
    text += '\t';
    AppendTabCell(text, columns.condition[r]);
    text += '\t';
    AppendNumber(text, columns.rt[r]);
    if (!own.soaColumn.empty()) {
      text += '\t';
      AppendNumber(text, columns.soa[r]);
    }
    for (const auto& [name, cells] : columns.other) {
      text += '\t';
      AppendTabCell(text, cells[r]);
    }
    text += '\n';
  }
  Regional regional;
  try {
    return ImportFiles({TableFile{std::string(tableName), text}}, own, false, regional, true);
  } catch (const TableError& e) {
    throw TableError(DataRows(e.what()));
  }
}

bool AllUtf8(const TextColumn& column) {
  return std::all_of(column.Levels().begin(), column.Levels().end(),
                     [](const std::string& c) { return IsValidUtf8(c); });
}

// A factor's codes come from outside: one that names no level is refused, not guessed at.
void CheckCodes(const TrialColumns& columns, const ImportSettings& settings) {
  auto check = [](const TextColumn& column, std::string_view name) {
    if (!column.Valid())
      throw TableError("Column " + Quoted(name) +
                       " holds a code that names none of its levels (a damaged factor).");
  };
  check(columns.subject, settings.subjectColumn);
  check(columns.condition, settings.conditionColumn);
  for (const auto& [name, cells] : columns.other) check(cells, name);
}

// The columns read as they are, as the pass reads their tab-separated text: the same cells
// (the text would be UTF-8, a header row of the columns' names, the RTs' shortest texts), so
// the same import; none of the text is made.
TrialImport ImportDirectly(const TrialColumns& columns, const ImportSettings& settings,
                           std::string_view tableName) {
  ImportSettings own = settings;
  own.columns.clear();
  own.skipRows = 0;
  if (columns.soa.empty()) own.soaColumn.clear();
  if (auto clash = ConditionValueClash(own)) throw TableError(*clash);
  FileTable table;
  table.name = tableName;
  table.stem = FileStem(tableName);
  table.text.encoding = "UTF-8";
  table.header = {own.subjectColumn, own.conditionColumn, own.rtColumn};
  if (!own.soaColumn.empty()) table.header.push_back(own.soaColumn);
  for (const auto& [name, cells] : columns.other) table.header.push_back(name);
  table.columns = &columns;
  CommaScan scan;
  return ImportPass({table}, own, false, Regional{}, true, Reading::Scan, scan);
}

}  // namespace

Outcome<TrialImport> ImportTrialColumns(const TrialColumns& columns, const ImportSettings& settings,
                                        std::string_view tableName) {
  return Caught([&] {
    CheckCodes(columns, settings);
    // Most tables are read directly; the rare ones the reader would take otherwise through
    // their text (names and labels that are no UTF-8, a decimal separator named, columns of
    // different lengths) go through their text.
    const std::size_t rows = columns.rt.size();
    bool direct = settings.decimal == DecimalMark::Guess && columns.subject.size() == rows &&
                  columns.condition.size() == rows &&
                  (columns.soa.empty() || columns.soa.size() == rows) && AllUtf8(columns.subject) &&
                  AllUtf8(columns.condition);
    for (const auto& [name, cells] : columns.other)
      direct = direct && cells.size() == rows && AllUtf8(cells) && IsValidUtf8(name);
    for (const std::string* name : {&settings.subjectColumn, &settings.conditionColumn,
                                    &settings.rtColumn, &settings.soaColumn})
      direct = direct && IsValidUtf8(*name);
    return direct ? ImportDirectly(columns, settings, tableName)
                  : ImportColumns(columns, settings, tableName);
  });
}

TrialColumns KeptTrialColumns(const TrialImport& table) {
  static constexpr const char* Names[3] = {"X", "Y", "XY"};
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  TrialColumns columns;
  auto add = [&](const std::string& label, const char* condition, double rt) {
    columns.subject.push_back(label);
    columns.condition.push_back(condition);
    columns.rt.push_back(rt);
  };
  for (const ImportedSubject& s : table.subjects) {
    for (int c = 0; c < 3; ++c) {
      for (const double rt : s.rts[c]) add(s.label, Names[c], rt);
      for (long long k = 0; k < s.omittedBy[c]; ++k) add(s.label, Names[c], NaN);
    }
    for (const double rt : s.catchRts) add(s.label, "catch", rt);
    for (long long k = s.counts.catchResponses; k < s.counts.catchTrials; ++k)
      add(s.label, "catch", NaN);
  }
  return columns;
}

}  // namespace quellon
