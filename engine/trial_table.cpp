#include "quellon/trial_table.h"

#include "quellon/number_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "quellon/format_fixed.h"
#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "quellon/table_formats.h"
#include "quellon/text_to_number.h"

namespace quellon {

namespace {

// Equal texts. The import compares a few short cells of every row; an inline loop over
// them costs less than a call that compares memory.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool Holds(std::string_view text, char c) {
  for (const char t : text)
    if (t == c) return true;
  return false;
}

inline bool Among(const std::vector<std::string_view>& values, std::string_view text) {
  for (const std::string_view value : values)
    if (SameText(value, text)) return true;
  return false;
}

// Cells that mean the trial has no RT.
bool IsOmission(std::string_view cell) {
  // Most cells are numbers.
  if (!cell.empty() && cell.front() >= '0' && cell.front() <= '9') return false;
  // "." is the missing value of SAS, Stata and EyeLink's Data Viewer.
  if (cell.empty() || cell == ".") return true;
  if (cell.front() == '+' || cell.front() == '-') cell.remove_prefix(1);
  for (std::string_view word : {"na", "nan", "none", "null", "inf", "infinity"})
    if (EqualsIgnoringCase(cell, word)) return true;
  return false;
}

std::string RowColumn(long long row, std::string_view column) {
  return "Row " + std::to_string(row) + ", column " + Quoted(column);
}

constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);

// How many different values of an SOA column that is not one are counted for its message.
constexpr std::size_t MaxCountedSoas = 100000;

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

// The values of a list "a|b|c", each without blanks around it; empty ones are left out.
std::vector<std::string_view> ValueList(std::string_view list) {
  std::vector<std::string_view> values;
  while (true) {
    const std::size_t bar = list.find('|');
    const std::string_view value = TrimCell(list.substr(0, bar));
    if (!value.empty()) values.push_back(value);
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return values;
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits in groups of three after a first group of one to three that does not start with 0:
// 1,364 or 12.500.000.
bool IsGrouped(std::string_view s, char separator) {
  const std::size_t first = s.find(separator);
  if (first == std::string_view::npos || first == 0 || first > 3 || s[0] == '0') return false;
  if (!AllDigits(s.substr(0, first))) return false;
  for (std::size_t p = first; p < s.size(); p += 4)
    if (s[p] != separator || p + 4 > s.size() || !AllDigits(s.substr(p + 1, 3))) return false;
  return (s.size() - first) % 4 == 0;
}

// A number cell cut into its sign, its digits with separators, and its exponent ("e-3").
struct NumberParts {
  std::string_view sign, mantissa, exponent;
};

NumberParts SplitNumber(std::string_view cell) {
  NumberParts parts;
  if (!cell.empty() && (cell.front() == '+' || cell.front() == '-')) {
    parts.sign = cell.substr(0, 1);
    cell.remove_prefix(1);
  }
  const std::size_t e = cell.find_first_of("eE");
  parts.mantissa = cell.substr(0, e);
  if (e != std::string_view::npos) parts.exponent = cell.substr(e);
  return parts;
}

// What the commas of an RT cell can mean.
enum class CommaUse { Decimal, Grouping, Ambiguous, Invalid };

CommaUse ClassifyCommas(std::string_view cell) {
  const std::string_view m = SplitNumber(cell).mantissa;
  const std::size_t comma = m.find(',');
  const std::size_t period = m.find('.');
  const bool oneComma = m.find(',', comma + 1) == std::string_view::npos;
  if (oneComma && (period == std::string_view::npos || period < comma)) {
    const std::string_view before = m.substr(0, comma), after = m.substr(comma + 1);
    if (!AllDigits(after)) return CommaUse::Invalid;
    if (period != std::string_view::npos)  // 1.364,5
      return IsGrouped(before, '.') ? CommaUse::Decimal : CommaUse::Invalid;
    if (!AllDigits(before)) return CommaUse::Invalid;
    return IsGrouped(m, ',') ? CommaUse::Ambiguous : CommaUse::Decimal;
  }
  // 1,364.5 or 1,364,500: the commas can only group thousands.
  return IsGrouped(m.substr(0, period), ',') ? CommaUse::Grouping : CommaUse::Invalid;
}

// The cell as a number with a decimal period and no separators, or nothing when it does
// not fit the reading: thousands separators (the other mark) only in valid groups.
std::optional<std::string> NormalizeNumber(std::string_view cell, DecimalMark mark) {
  const NumberParts parts = SplitNumber(cell);
  const char decimal = mark == DecimalMark::Comma ? ',' : '.';
  const char grouping = mark == DecimalMark::Comma ? '.' : ',';
  const std::size_t point = parts.mantissa.find(decimal);
  const std::string_view whole = parts.mantissa.substr(0, point);
  std::string out(parts.sign);
  if (whole.find(grouping) != std::string_view::npos) {
    if (!IsGrouped(whole, grouping)) return std::nullopt;
    for (const char c : whole)
      if (c != grouping) out += c;
  } else {
    out += whole;
  }
  if (point != std::string_view::npos) {
    const std::string_view fraction = parts.mantissa.substr(point + 1);
    if (fraction.find_first_of(",.") != std::string_view::npos) return std::nullopt;
    out += '.';
    out += fraction;
  }
  out += parts.exponent;
  return out;
}

// The RT in ms from a cell read with the column's decimal mark; nothing when it is not a
// number. Seconds are scaled by moving the decimal point, so 0.4567 s is exactly the double
// nearest 456.7 ms.
// The power of ten an RT of the unit is multiplied by to make milliseconds.
int MillisecondExponent(RtUnit unit) {
  switch (unit) {
    case RtUnit::Seconds:
      return 3;
    case RtUnit::TenthsOfMilliseconds:
      return -1;
    case RtUnit::Milliseconds:
      break;
  }
  return 0;
}

std::optional<double> ReadRt(std::string_view cell, DecimalMark mark, RtUnit unit,
                             const Regional& period) {
  const int shift = MillisecondExponent(unit);
  // Most cells are plain numbers in ms: read as they are, without a copy.
  if (shift == 0 && !Holds(cell, ',') && !(mark == DecimalMark::Comma && Holds(cell, '.')))
    return TryTextToReal(cell, period);
  std::optional<std::string> normalized = NormalizeNumber(cell, mark);
  if (!normalized) return std::nullopt;
  std::string& text = *normalized;
  if (shift != 0) {
    // The decimal point moves through the exponent, so the value is read exactly.
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) {
      text += "e" + std::to_string(shift);
    } else {
      int exponent = 0;
      const char* first = text.data() + e + 1;
      if (*first == '+') ++first;
      const auto [end, ec] = std::from_chars(first, text.data() + text.size(), exponent);
      if (ec != std::errc() || end != text.data() + text.size() || exponent > 100000)
        return std::nullopt;
      text = text.substr(0, e + 1) + std::to_string(exponent + shift);
    }
  }
  return TryTextToReal(text, period);
}

void AppendValue(std::string& line, double value, const std::string& decimalSeparator) {
  // The shortest text that reads back as the same double: fixed, or with an exponent where
  // that is shorter (1e-300), so no RT cell grows into hundreds of digits.
  const std::string text = ShortestDouble(value);
  if (!line.empty()) line += ' ';
  for (const char c : text) {
    if (c == '.')
      line += decimalSeparator;
    else
      line += c;
  }
}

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
  if (!reader.Next(fields)) throw TableError("The table " + Quoted(tableName) + " is empty.");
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

// The file's name without its folder and extension: the subject of "@file".
std::string_view FileStem(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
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
  if (withFilters) {
    for (const RowFilter& f : settings.keep)
      if (!has(f.column)) return false;
    for (const RowFilter& f : settings.drop)
      if (!has(f.column)) return false;
  }
  return true;
}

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

// A message about a row, naming the file the row is in when the table has several.
std::string InFile(const std::string& message, std::string_view file, bool severalFiles) {
  if (!severalFiles || message.rfind("Row ", 0) != 0) return message;
  return "File " + Quoted(file) + ", row " + message.substr(4);
}

// One file of the table: its text from the header row on, and its header.
struct FileTable {
  std::string_view name;
  std::string_view stem;  // the subject of "@file"
  TableText text;
  std::vector<std::string> header;
  bool headerFound = false;
};

// `budget`: what the text made of a workbook or JSON file may take, shared by the files.
FileTable ReadFileTable(const TableFile& file, const ImportSettings& settings,
                        std::size_t& budget) {
  FileTable table;
  table.name = file.name;
  table.stem = FileStem(file.name);
  const bool headerless = !settings.columns.empty();
  // A table without a header row starts with its first line, unless lines are skipped.
  table.text = ReadAnyTable(
      file.bytes, file.name, settings.sheet,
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

// How one pass reads the RT cells. Scan reads cells without a comma with a decimal period
// and only notes what the commas of the others mean; when there are any, a second pass
// reads the whole column one way.
enum class Reading { Scan, Period, Comma };

struct CommaScan {
  bool any = false;
  bool decimal = false, grouping = false;
  long long ambiguousRow = 0;  // the first cell whose commas could be read two ways
  std::string ambiguousCell;
  std::string column;
  std::string file;
};

void CheckSubjects(const TrialImport& result, const ImportSettings& settings,
                   std::string_view tableName) {
  static constexpr const char* Names[3] = {"X", "Y", "XY"};
  for (std::size_t s = 0; s < result.subjects.size(); ++s) {
    const ImportedSubject& subject = result.subjects[s];
    for (int c = 0; c < 3; ++c) {
      if (subject.counts.kept[c] == 0)
        throw TableError("Subject " + std::to_string(s + 1) + " (" + Quoted(subject.label) +
                         ") has no trials in condition " + Names[c] + " (" +
                         Quoted(TrimCell(settings.conditionValues[c])) + ") after filtering." +
                         (result.severalFiles
                              ? " Its rows are in " + Quoted(result.FilesOf(subject)) + "."
                              : std::string()));
    }
  }
  if (result.subjects.empty())
    throw TableError(result.severalFiles ? "None of the " + std::to_string(result.files.size()) +
                                               " files has trials."
                                         : "The table " + Quoted(tableName) + " has no trials.");
}

TrialImport ImportPass(const std::vector<FileTable>& tables, const ImportSettings& settings,
                       bool severalFiles, const Regional& regional, bool buildLines,
                       Reading reading, CommaScan& scan) {
  TrialImport result;
  result.severalFiles = severalFiles;
  result.decimalSeparator = regional.decimalSeparator;
  result.decimal = reading == Reading::Comma ? DecimalMark::Comma : DecimalMark::Period;
  result.header = tables.front().header;
  // The distinct headers: a row equal to any of them is a header again.
  std::vector<const std::vector<std::string>*> headers;
  for (const FileTable& table : tables) {
    if (!settings.columns.empty()) break;
    if (std::none_of(headers.begin(), headers.end(),
                     [&](const auto* h) { return *h == table.header; }))
      headers.push_back(&table.header);
  }
  const bool fileSubject = UsesFileName(settings);
  // Each condition's values: a list with "|" means any of them.
  std::array<std::vector<std::string_view>, 3> conditions;
  for (int c = 0; c < 3; ++c) conditions[c] = ValueList(settings.conditionValues[c]);
  const std::vector<std::string_view> catchValues = ValueList(settings.catchValue);
  std::string joinedCondition;

  Regional period;
  period.decimalSeparator = ".";
  period.thousandsSeparator = "";
  std::unordered_map<std::string, int> subjectIndex;
  std::unordered_set<double> otherSoas;  // SOAs beyond the first MaxSoas + 1, counted
  std::string lastLabel;
  int last = -1;
  int fileIndex = 0;
  // Every label in the order of its first row, so the subjects keep the numbers they have by
  // their first row whatever the filters remove; the removed rows of labels that have no
  // other row (yet).
  std::unordered_map<std::string, long long> firstSeen;
  std::unordered_map<std::string, ImportedSubject> removedOnly;
  auto seen = [&](std::string_view label) {
    firstSeen.try_emplace(std::string(label), static_cast<long long>(firstSeen.size()));
  };
  auto inThisFile = [&](ImportedSubject& subject) -> ImportedSubject& {
    if (subject.files.empty() || subject.files.back() != fileIndex)
      subject.files.push_back(fileIndex);
    return subject;
  };
  auto Registered = [&](std::string_view label, long long row) -> ImportedSubject& {
    if (last < 0 || !SameText(label, lastLabel)) {
      lastLabel.assign(label);
      auto [it, added] =
          subjectIndex.try_emplace(lastLabel, static_cast<int>(result.subjects.size()));
      if (added) {
        // A subject more than the analysis takes ends the import here, before the rows of
        // thousands of subjects fill the memory.
        if (result.subjects.size() == static_cast<std::size_t>(MaxSubjects))
          throw TableError("Row " + std::to_string(row) + " begins subject " +
                           std::to_string(MaxSubjects + 1) + " (" + Quoted(lastLabel) +
                           "): this version can only handle a maximum of " +
                           std::to_string(MaxSubjects) + " subjects.");
        seen(lastLabel);
        const auto removed = removedOnly.find(lastLabel);
        if (removed != removedOnly.end()) {
          result.subjects.push_back(std::move(removed->second));
          removedOnly.erase(removed);
        } else {
          result.subjects.push_back(ImportedSubject{lastLabel, {}, {}, {}, {}, {}});
        }
      }
      last = it->second;
    }
    return inThisFile(result.subjects[static_cast<std::size_t>(last)]);
  };
  // The counts a removed row goes to: its subject's when the subject has rows, otherwise its
  // label's own (or the rows without a subject).
  auto RemovedCounts = [&](std::string_view label) -> ImportCounts& {
    if (label.empty()) return result.unassigned;
    if (last >= 0 && SameText(label, lastLabel))
      return inThisFile(result.subjects[static_cast<std::size_t>(last)]).counts;
    const auto it = subjectIndex.find(std::string(label));
    if (it != subjectIndex.end())
      return inThisFile(result.subjects[static_cast<std::size_t>(it->second)]).counts;
    seen(label);
    auto [removed, added] = removedOnly.try_emplace(std::string(label));
    if (added) removed->second.label.assign(label);
    return inThisFile(removed->second).counts;
  };

  for (const FileTable& table : tables) {
    ImportedFile file;
    file.name.assign(table.name);
    file.encoding = table.text.encoding;
    file.skippedLines = table.text.skippedLines;
    file.skippedByGuess = table.text.skippedByGuess;
    file.headerFound = table.headerFound;
    try {
      TableReader reader(table.text);
      // The header row was read and checked with the file (ReadFileTable): passed over here.
      std::vector<std::string_view> fields;
      if (settings.columns.empty()) reader.Next(fields);
      reader.SetMaxFields(std::max<std::size_t>(table.header.size(), 1));
      const std::vector<std::string>& header = table.header;
      const ColumnIndex index(header, table.name);
      const std::size_t subjectCol = fileSubject ? NoColumn : index(settings.subjectColumn);
      // The condition column, or columns joined by "+" (two 0/1 columns, MATLAB's way): their
      // cells joined by "+" are the condition. A column whose name holds "+" is itself.
      std::vector<std::size_t> conditionCols;
      for (std::string_view name : ConditionColumns(settings.conditionColumn, header))
        conditionCols.push_back(index(name));
      const std::size_t rtCol = index(settings.rtColumn);
      const std::size_t soaCol = settings.soaColumn.empty() ? NoColumn : index(settings.soaColumn);
      // A column only a filter names may be missing from some files: empty there.
      auto filterColumn = [&](std::string_view name) {
        const std::size_t found = index.Find(name);
        if (found != NoColumn) return found;
        for (const FileTable& other : tables)
          if (ColumnIndex(other.header, other.name).Find(name) != NoColumn) return NoColumn;
        return index(name);
      };
      struct Filter {
        std::size_t column;
        std::string_view value;
      };
      std::vector<Filter> keep, drop;
      for (const RowFilter& f : settings.keep)
        keep.push_back({filterColumn(f.column), TrimCell(f.value)});
      for (const RowFilter& f : settings.drop)
        drop.push_back({filterColumn(f.column), TrimCell(f.value)});

      // The names of the columns used: a row holding them is a header row.
      std::vector<std::string_view> columnNames = {header[rtCol]};
      if (subjectCol != NoColumn) columnNames.push_back(header[subjectCol]);
      for (const std::size_t c : conditionCols) columnNames.push_back(header[c]);
      auto isColumnName = [&](std::string_view text) { return Among(columnNames, text); };
      auto cell = [&](std::size_t column) {
        return column < fields.size() ? TrimCell(fields[column]) : std::string_view();
      };
      while (reader.Next(fields)) {
        if (!headers.empty() && std::any_of(headers.begin(), headers.end(), [&](const auto* h) {
              return IsHeaderAgain(fields, *h, reader.MoreFields());
            })) {
          ++file.repeatedHeaders;
          continue;
        }
        // A row holding a column's own name is a header of other columns (files joined
        // into one), never a subject.
        if (settings.columns.empty() &&
            (isColumnName(cell(rtCol)) ||
             (subjectCol != NoColumn && isColumnName(cell(subjectCol)))) &&
            HoldsColumns(HeaderNames(fields), settings, false))
          throw TableError("Row " + std::to_string(reader.Row()) +
                           " looks like a header row but differs from the table's header: "
                           "files joined into one lose their own headers; read them as a "
                           "folder or a pattern (\"data/*.csv\") instead.");
        // Rows the filters remove register no subject: a subject whose rows are all removed
        // is left out of the study (and listed as excluded), not an error.
        const std::string_view label = fileSubject ? table.stem : cell(subjectCol);
        bool used = true;
        for (const Filter& f : keep) used = used && SameText(cell(f.column), f.value);
        for (const Filter& f : drop) used = used && !SameText(cell(f.column), f.value);
        if (!used) {
          ++RemovedCounts(label).filtered;
          continue;
        }
        // Instruction, fixation and loop rows have no condition: other conditions, like
        // catch trials.
        std::string_view condition;
        if (conditionCols.size() == 1) {
          condition = cell(conditionCols[0]);
        } else {
          joinedCondition.clear();
          for (std::size_t k = 0; k < conditionCols.size(); ++k) {
            if (k > 0) joinedCondition += '+';
            joinedCondition += cell(conditionCols[k]);
          }
          condition = joinedCondition;
        }
        int c = 0;
        while (c < 3 && (condition.empty() || !Among(conditions[c], condition))) ++c;
        const bool catchRow = c == 3 && !condition.empty() && Among(catchValues, condition);
        if (c == 3 && !catchRow) {
          ++(label.empty() ? result.unassigned : Registered(label, reader.Row()).counts)
                .otherConditions;
          continue;
        }
        if (c == CondXY && soaCol != NoColumn) {
          // The redundant rows are split by their SOA.
          const std::string_view soaCell = cell(soaCol);
          const std::optional<double> soa = TryTextToReal(soaCell, period);
          if (!soa || !std::isfinite(*soa))
            throw TableError(RowColumn(reader.Row(), header[soaCol]) + ": " + Quoted(soaCell) +
                             " is not an SOA (a number of ms).");
          // An SOA shifts a single target's distribution on the tables of 0..MaxRT ms.
          if (!(std::fabs(*soa) < MaxRT))
            throw TableError(RowColumn(reader.Row(), header[soaCol]) + ": " + Quoted(soaCell) +
                             " is not an SOA the analysis can take: an SOA lies within " +
                             std::to_string(MaxRT) + " ms either way.");
          const double value = *soa == 0 ? 0.0 : *soa;
          const auto at = std::lower_bound(result.soas.begin(), result.soas.end(), value);
          if (at == result.soas.end() || *at != value) {
            // Beyond the SOAs an analysis takes, the values are only counted.
            if (result.soas.size() <= static_cast<std::size_t>(MaxSoas))
              result.soas.insert(at, value);
            else if (otherSoas.size() < MaxCountedSoas)
              otherSoas.insert(value);
          }
          if (settings.soa && value != *settings.soa) {
            ++(label.empty() ? result.unassigned : Registered(label, reader.Row()).counts)
                  .otherConditions;
            continue;
          }
        }
        if (label.empty())
          throw TableError(RowColumn(reader.Row(), header[subjectCol]) + ": the cell is empty.");
        // The row's subject, registered once a row of it stays (the RT range may still
        // remove this one).
        auto subject = [&]() -> ImportedSubject& { return Registered(label, reader.Row()); };
        const std::string_view rtCell = cell(rtCol);
        const std::string_view rtText = RtCellText(rtCell);
        if (catchRow) {
          // A catch row: no response (an omission value), or a fast guess with its RT.
          ++subject().counts.catchTrials;
          if (IsOmission(rtText)) continue;
          const std::optional<double> guess =
              ReadRt(rtText, reading == Reading::Comma ? DecimalMark::Comma : DecimalMark::Period,
                     settings.rtUnit, period);
          if (!guess || !(*guess < MaxRT))
            throw TableError(RowColumn(reader.Row(), header[rtCol]) + ": " + Quoted(rtCell) +
                             " is not an RT of a catch trial (a number below " +
                             std::to_string(MaxRT) + " ms).");
          ++subject().counts.catchResponses;
          if (buildLines) subject().catchRts.push_back(*guess);
          continue;
        }
        if (IsOmission(rtText)) {
          ImportedSubject& omitting = subject();
          ++omitting.counts.omitted;
          ++omitting.omittedBy[c];
          continue;
        }
        auto notANumber = [&] {
          return TableError(RowColumn(reader.Row(), header[rtCol]) + ": " + Quoted(rtCell) +
                            " is not a number.");
        };
        if (reading == Reading::Scan && Holds(rtText, ',')) {
          scan.any = true;
          switch (ClassifyCommas(rtText)) {
            case CommaUse::Decimal:
              scan.decimal = true;
              break;
            case CommaUse::Grouping:
              scan.grouping = true;
              break;
            case CommaUse::Ambiguous:
              if (scan.ambiguousRow == 0) {
                scan.ambiguousRow = reader.Row();
                scan.ambiguousCell.assign(rtCell);
                scan.column = header[rtCol];
                scan.file = table.name;
              }
              break;
            case CommaUse::Invalid:
              throw notANumber();
          }
          ++subject().counts.kept[c];  // read again by the pass that knows the column's reading
          continue;
        }
        const std::optional<double> rt =
            ReadRt(rtText, reading == Reading::Comma ? DecimalMark::Comma : DecimalMark::Period,
                   settings.rtUnit, period);
        if (!rt) throw notANumber();
        if (settings.rangeGiven && !(*rt >= settings.rtMin && *rt <= settings.rtMax)) {
          ++RemovedCounts(label).outsideRange;
          continue;
        }
        if (!(*rt < MaxRT))
          throw TableError(RowColumn(reader.Row(), header[rtCol]) + ": " + Quoted(rtCell) + " is " +
                           std::to_string(MaxRT) +
                           " ms or more, beyond what the analysis can tabulate; an RT range "
                           "(-rtrange MIN MAX) leaves such trials out.");
        ImportedSubject& keeping = subject();
        ++keeping.counts.kept[c];
        ++result.keptTrials;
        if (*rt < 10.0) ++result.keptBelowTen;
        if (buildLines) keeping.rts[c].push_back(*rt);
      }
    } catch (const TableError& e) {
      throw TableError(InFile(e.what(), table.name, severalFiles));
    }
    // What the table as a whole was read as.
    if (result.files.empty()) {
      result.delimiter = DetectDelimiter(table.text.FromHeader());
      result.encoding = file.encoding;
    } else if (std::none_of(result.files.begin(), result.files.end(),
                            [&](const ImportedFile& f) { return f.encoding == file.encoding; })) {
      result.encoding += ", " + file.encoding;
    }
    result.skippedLines += file.skippedLines;
    result.skippedByGuess = result.skippedByGuess || file.skippedByGuess;
    result.repeatedHeaders += file.repeatedHeaders;
    result.files.push_back(std::move(file));
    ++fileIndex;
  }

  auto byFirstRow = [&](const ImportedSubject& a, const ImportedSubject& b) {
    return firstSeen[a.label] < firstSeen[b.label];
  };
  std::stable_sort(result.subjects.begin(), result.subjects.end(), byFirstRow);
  for (auto& [label, subject] : removedOnly) result.excluded.push_back(std::move(subject));
  std::sort(result.excluded.begin(), result.excluded.end(), byFirstRow);

  if (result.soas.size() > static_cast<std::size_t>(MaxSoas)) {
    const std::size_t count = result.soas.size() + otherSoas.size();
    throw TableError("The SOA column " + Quoted(TrimCell(settings.soaColumn)) + " holds " +
                     (otherSoas.size() == MaxCountedSoas ? "more than " : "") +
                     std::to_string(count) + " different values in its XY rows: an SOA column " +
                     "holds a few (at most " + std::to_string(MaxSoas) + "), so " +
                     Quoted(TrimCell(settings.soaColumn)) +
                     " does not look like one. Name the column that holds each trial's SOA.");
  }
  if (!scan.any) CheckSubjects(result, settings, tables.front().name);
  return result;
}

}  // namespace

std::string_view RtCellText(std::string_view cell) {
  if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']') return cell;
  std::string_view first = TrimCell(cell.substr(1, cell.size() - 2));
  first = TrimCell(first.substr(0, first.find(',')));
  if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"') &&
      first.back() == first.front())
    first = first.substr(1, first.size() - 2);
  return first;
}

void ImportCounts::Add(const ImportCounts& other) {
  for (int c = 0; c < 3; ++c) kept[c] += other.kept[c];
  omitted += other.omitted;
  catchTrials += other.catchTrials;
  catchResponses += other.catchResponses;
  outsideRange += other.outsideRange;
  filtered += other.filtered;
  otherConditions += other.otherConditions;
}

int TrialImport::FewTrialSubjects() const {
  int n = 0;
  for (const ImportedSubject& s : subjects)
    if (s.counts.kept[CondX] < FewTrials || s.counts.kept[CondY] < FewTrials ||
        s.counts.kept[CondXY] < FewTrials)
      ++n;
  return n;
}

ImportCounts TrialImport::Total() const {
  ImportCounts total = unassigned;
  for (const ImportedSubject& s : subjects) total.Add(s.counts);
  for (const ImportedSubject& s : excluded) total.Add(s.counts);
  return total;
}

std::string ImportedSubject::Line(int c, const std::string& decimalSeparator) const {
  std::string line;
  line.reserve(rts[c].size() * 8);
  for (double rt : rts[c]) AppendValue(line, rt, decimalSeparator);
  return line;
}

std::string TrialImport::DataText() const {
  std::string text;
  for (const ImportedSubject& s : subjects) {
    for (int c = 0; c < 3; ++c) {
      text += s.Line(c, decimalSeparator);
      text += "\r\n";
    }
  }
  return text;
}

Study TrialImport::ToStudy() const {
  Study study;
  study.subjects.reserve(subjects.size());
  for (const ImportedSubject& s : subjects) {
    StudySubject subject;
    subject.label = s.label;
    Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
    for (int c = 0; c < 3; ++c) {
      samples[c]->rts = s.rts[c];
      samples[c]->omissions = static_cast<int>(s.omittedBy[c]);
    }
    subject.catchTrials.rts = s.catchRts;
    subject.catchTrials.omissions =
        static_cast<int>(s.counts.catchTrials - s.counts.catchResponses);
    study.subjects.push_back(std::move(subject));
  }
  return study;
}

std::vector<std::string> TrialImport::Labels() const {
  std::vector<std::string> labels;
  for (const ImportedSubject& s : subjects) labels.push_back(s.label);
  return labels;
}

std::string FewTrialsWarning(int subjects) {
  if (subjects <= 0) return {};
  return std::to_string(subjects) + (subjects == 1 ? " subject has" : " subjects have") +
         " fewer than " + std::to_string(FewTrials) +
         " trials in a condition: percentile estimates are biased with few trials.";
}

std::string CatchTrialsWarning(const TrialImport& table, const ImportSettings& settings) {
  if (settings.catchValue.empty()) return {};
  const ImportCounts total = table.Total();
  if (total.catchResponses > 0) return {};
  return "Catch trials (condition " + Quoted(settings.catchValue) +
         "): " + std::to_string(total.catchTrials) +
         " kept, none with a response, so fast guesses cannot be corrected for. An accuracy "
         "filter (-keep correct 1) often removes exactly these rows: a response in a catch "
         "trial is an error.";
}

std::string SkippedLineNote(const TrialImport& table, std::string_view tableName) {
  if (!table.severalFiles && table.files.size() == 1 && table.files[0].headerFound) {
    const long long n = table.files[0].skippedLines;
    return "The header row of " + Quoted(tableName) + " is line " + std::to_string(n + 1) +
           ", the first that holds the columns named: the " +
           (n == 1 ? std::string("line") : std::to_string(n) + " lines") +
           " before it were passed over (-skiprows " + std::to_string(n) + " says so exactly).";
  }
  if (!table.severalFiles) {
    if (!table.skippedByGuess) return {};
    return "Line 1 of " + Quoted(tableName) +
           " is not a header row (none of the delimiters of line 2) and was skipped; "
           "-skiprows 0 reads it as the header.";
  }
  // Several files: one note for all whose lines before the header were passed over.
  std::string list;
  int files = 0;
  for (const ImportedFile& file : table.files) {
    if (!file.headerFound && !file.skippedByGuess) continue;
    if (++files <= 5)
      list +=
          (files > 1 ? ", " : "") + std::to_string(file.skippedLines) + " in " + Quoted(file.name);
  }
  if (files == 0) return {};
  if (files > 5) list += ", ...";
  return "Lines before the header row (the first that holds the columns named) were passed "
         "over in " +
         std::to_string(files) + (files == 1 ? " file: " : " files: ") + list + ".";
}

std::string SecondsWarning(const TrialImport& table, const std::string& decimalSeparator) {
  // Below 10 the median is only with at least half the RTs below 10 (a table in ms has
  // none); only then are they read back from the data lines, and only those kept.
  if (table.keptTrials == 0 || 2 * table.keptBelowTen < table.keptTrials) return {};
  (void)decimalSeparator;  // the RTs are numbers already
  std::vector<double> below;
  below.reserve(static_cast<std::size_t>(table.keptBelowTen));
  double smallestOther = std::numeric_limits<double>::infinity();
  for (const ImportedSubject& subject : table.subjects) {
    for (const std::vector<double>& rts : subject.rts) {
      for (double rt : rts) {
        if (rt < 10.0)
          below.push_back(rt);
        else if (rt < smallestOther)
          smallestOther = rt;
      }
    }
  }
  const auto n = static_cast<std::size_t>(table.keptTrials);
  const std::size_t lower = (n - 1) / 2, upper = n / 2;
  if (below.size() <= lower) return {};
  std::nth_element(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(lower), below.end());
  double median = below[lower];
  if (upper != lower) {
    const double next =
        below.size() > upper
            ? *std::min_element(below.begin() + static_cast<std::ptrdiff_t>(upper), below.end())
            : smallestOther;
    median = (median + next) / 2;
  }
  if (!(median < 10.0)) return {};
  return "The RTs look like seconds (median " + FormatFixed(median, 0, 3, decimalSeparator) +
         "); add -rtunit s.";
}

namespace {

TrialImport ImportFiles(const std::vector<TableFile>& files, const ImportSettings& settings,
                        bool severalFiles, const Regional& regional, bool buildLines) {
  if (auto clash = ConditionValueClash(settings)) throw TableError(*clash);
  if (files.empty()) throw TableError("No table files were given.");
  std::vector<FileTable> tables;
  tables.reserve(files.size());
  std::size_t bytes = 0;
  for (const TableFile& file : files) bytes += file.bytes.size();
  std::size_t budget = TextBudget(bytes);
  for (const TableFile& file : files) tables.push_back(ReadFileTable(file, settings, budget));
  if (UsesFileName(settings)) {
    // Files whose names differ only in their extension name one subject: most often one
    // participant saved twice, whose trials would count twice.
    std::unordered_map<std::string_view, std::string_view> byStem;
    for (const FileTable& table : tables) {
      const auto [it, added] = byStem.try_emplace(table.stem, table.name);
      if (!added)
        throw TableError("The files " + Quoted(it->second) + " and " + Quoted(table.name) +
                         " both name subject " + Quoted(table.stem) +
                         " (the subject is the file's name): a participant saved twice would "
                         "count twice. Keep one of them, or rename one.");
    }
  }
  CommaScan scan;
  if (settings.decimal != DecimalMark::Guess)
    return ImportPass(tables, settings, severalFiles, regional, buildLines,
                      settings.decimal == DecimalMark::Comma ? Reading::Comma : Reading::Period,
                      scan);
  TrialImport result =
      ImportPass(tables, settings, severalFiles, regional, buildLines, Reading::Scan, scan);
  if (!scan.any) return result;
  if (!scan.decimal && !scan.grouping)
    throw TableError(InFile(RowColumn(scan.ambiguousRow, scan.column) + ": " +
                                Quoted(scan.ambiguousCell) +
                                " could be read two ways: its comma may separate thousands or "
                                "decimals. Say which with -decimal period (a thousands comma) "
                                "or -decimal comma (a decimal comma).",
                            scan.file, severalFiles));
  return ImportPass(tables, settings, severalFiles, regional, buildLines,
                    scan.decimal ? Reading::Comma : Reading::Period, scan);
}

}  // namespace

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

TrialImport ImportTrialTable(std::string_view bytes, const ImportSettings& settings,
                             std::string_view tableName, const Regional& regional,
                             bool buildLines) {
  return ImportFiles({TableFile{std::string(tableName), bytes}}, settings, false, regional,
                     buildLines);
}

TrialImport ImportTrialTables(const std::vector<TableFile>& files, const ImportSettings& settings,
                              const Regional& regional, bool buildLines) {
  return ImportFiles(files, settings, true, regional, buildLines);
}

std::pair<double, double> SoasAt(double soa) {
  return soa < 0 ? std::pair{-soa, 0.0} : std::pair{0.0, soa};
}

std::string NameAtSoa(const std::string& name, double soa) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.rfind('.');
  const bool extension =
      dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const std::string tag = "-soa" + ShortestDouble(soa == 0 ? 0.0 : soa);
  return extension ? name.substr(0, dot) + tag + name.substr(dot) : name + tag;
}

std::string TrialImport::FilesOf(const ImportedSubject& subject) const {
  std::string names;
  for (const int f : subject.files) {
    if (!names.empty()) names += "; ";
    names += files[static_cast<std::size_t>(f)].name;
  }
  return names;
}

std::string ExcludedSubjectsNote(const TrialImport& table) {
  const std::size_t n = table.excluded.size();
  if (n == 0) return {};
  std::string text = std::to_string(n) + (n == 1 ? " subject" : " subjects") +
                     " left out: the filters removed all " + (n == 1 ? "its" : "their") + " rows (";
  for (std::size_t s = 0; s < n; ++s) {
    if (s == 5) {
      text += ", ...";
      break;
    }
    text += (s ? ", " : "") + Quoted(table.excluded[s].label);
  }
  return text + ").";
}

std::optional<RtUnit> RtUnitNamed(std::string_view name) {
  if (name == "ms") return RtUnit::Milliseconds;
  if (name == "s") return RtUnit::Seconds;
  if (name == "0.1ms") return RtUnit::TenthsOfMilliseconds;
  return std::nullopt;
}

const char* RtUnitName(RtUnit unit) {
  switch (unit) {
    case RtUnit::Seconds:
      return "s";
    case RtUnit::TenthsOfMilliseconds:
      return "0.1ms";
    case RtUnit::Milliseconds:
      break;
  }
  return "ms";
}

std::optional<std::string> ConditionValueClash(const ImportSettings& settings) {
  static constexpr const char* Names[4] = {"X", "Y", "XY", "the catch trials"};
  const std::vector<std::string_view> values[4] = {
      ValueList(settings.conditionValues[0]), ValueList(settings.conditionValues[1]),
      ValueList(settings.conditionValues[2]), ValueList(settings.catchValue)};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      for (std::string_view value : values[a])
        if (std::find(values[b].begin(), values[b].end(), value) != values[b].end())
          return "The condition value " + Quoted(value) + " stands for both " + Names[a] + " and " +
                 Names[b] + ": each condition needs a value of its own.";
  return std::nullopt;
}

std::vector<ImportNotice> ImportNotices(const TrialImport& table, const ImportSettings& settings,
                                        std::string_view tableName, bool unitGiven,
                                        const std::string& decimalSeparator) {
  std::vector<ImportNotice> notices;
  auto add = [&](bool message, std::string text) {
    if (!text.empty()) notices.push_back({message, std::move(text)});
  };
  add(false, SkippedLineNote(table, tableName));
  add(false, ExcludedSubjectsNote(table));
  if (const int few = table.FewTrialSubjects()) add(true, FewTrialsWarning(few));
  add(false, CatchTrialsWarning(table, settings));
  if (!unitGiven) add(false, SecondsWarning(table, decimalSeparator));
  return notices;
}

std::vector<std::string> TableHeader(const TableText& table) {
  TableReader reader(table);
  return ReadHeader(reader, "");
}

std::vector<std::string> DistinctValues(const TableText& table, std::string_view column,
                                        std::size_t limit) {
  TableReader reader(table);
  const std::vector<std::string> header = ReadHeader(reader, "");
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
