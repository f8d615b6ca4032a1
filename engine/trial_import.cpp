/*
 * Reads a delimited table of trials into RTs grouped by subject and condition, counting the rows
 * it leaves out and why. ImportTrialTable decodes the bytes, finds the columns by header name,
 * then takes each row through the filters, the condition, the omission test, the RT parser and the
 * range, in that order. Malformed cells in rows that get that far stop the import with a
 * TableError naming row and column. TableHeader and DistinctValues use the same reader and header
 * rules to look into a table without importing it.
 */
#include "engine/trial_import.h"

#include <charconv>
#include <unordered_map>

#include "engine/message_text.h"
#include "engine/text_to_number.h"

namespace quellon {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Only a is folded to lower case, so b must be lower case already.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Cells that mean the trial has no RT.
bool IsOmission(std::string_view cell) {
  if (cell.empty()) return true;
  // A sign is allowed before the words, so "-inf" and "+NaN" are omissions. A lone "+" matches
  // none of them and is later reported as not a number.
  if (cell.front() == '+' || cell.front() == '-') cell.remove_prefix(1);
  for (std::string_view word : {"na", "nan", "none", "null", "inf", "infinity"})
    if (EqualsNoCase(cell, word)) return true;
  return false;
}

std::string RowColumn(long long row, std::string_view column) {
  return "Row " + std::to_string(row) + ", column " + Quoted(column);
}

// Finds a column's position by name, case-sensitively; with duplicate names the first wins. It
// keeps a reference to the header, which must outlive it and stay unchanged.
class ColumnIndex {
 public:
  ColumnIndex(const std::vector<std::string>& header, std::string_view tableName)
      : header_(header), tableName_(tableName) {}
  std::size_t operator()(std::string_view column) const {
    const std::string_view wanted = Trim(column);
    for (std::size_t i = 0; i < header_.size(); ++i)
      if (header_[i] == wanted) return i;
    std::string message = "Column " + Quoted(wanted) + " not found in the header of " +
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

// The RT in ms from its cell; nothing when it is not a number. A comma is a decimal
// separator where it cannot be the delimiter. Seconds are scaled by moving the decimal
// point, so 0.4567 s is exactly the double nearest 456.7 ms.
std::optional<double> ParseRt(std::string_view cell, char delimiter, bool seconds,
                              const Regional& period) {
  std::string text(cell);
  // In a tab-separated table "0,4567" reads as 0.4567, and "1,234" as 1.234. "1,234.5" keeps its
  // comma, and TryTextToReal then rejects it.
  if (delimiter != ',') {
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos && text.find('.') == std::string::npos) text[comma] = '.';
  }
  if (seconds) {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) {
      // "0.4567" becomes "0.4567e3", which is parsed as 4567 / 10 and rounded once. Multiplying
      // the parsed 0.4567 by 1000 would round twice.
      text += "e3";
    } else {
      int exponent = 0;
      const char* first = text.data() + e + 1;
      // std::from_chars accepts a minus sign but no plus sign.
      if (*first == '+') ++first;
      const auto [end, ec] = std::from_chars(first, text.data() + text.size(), exponent);
      // The exponent must run to the end of the cell, and its upper bound keeps the addition of 3
      // from overflowing. "4.567e-1" goes on as "4.567e2".
      if (ec != std::errc() || end != text.data() + text.size() || exponent > 100000)
        return std::nullopt;
      text = text.substr(0, e + 1) + std::to_string(exponent + 3);
    }
  }
  return TryTextToReal(text, period);
}

void AppendValue(std::string& line, double value, const std::string& decimalSeparator) {
  // Fixed notation writes no exponent, so very large or very small doubles run to over 300
  // characters; 400 holds them all.
  char buffer[400];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (!line.empty()) line += ' ';
  for (const char* p = buffer; p != res.ptr; ++p) {
    if (*p == '.')
      line += decimalSeparator;
    else
      line += *p;
  }
}

// Consumes the first record, leaving the reader at the first row of data. The names are copied
// because a field may lie in a buffer that the reader's next call reuses.
std::vector<std::string> ReadHeader(TableReader& reader, std::string_view tableName) {
  std::vector<std::string_view> fields;
  if (!reader.Next(fields)) throw TableError("The table " + Quoted(tableName) + " is empty.");
  std::vector<std::string> header;
  for (std::string_view f : fields) header.emplace_back(Trim(f));
  return header;
}

}  // namespace

void ImportCounts::Add(const ImportCounts& other) {
  for (int c = 0; c < 3; ++c) kept[c] += other.kept[c];
  omitted += other.omitted;
  outsideRange += other.outsideRange;
  filtered += other.filtered;
  otherConditions += other.otherConditions;
}

// A subject counts once, however many of its conditions are short. Exactly FewTrials trials are
// enough.
int TrialImport::FewTrialSubjects() const {
  int n = 0;
  for (const ImportedSubject& s : subjects)
    if (s.counts.kept[CondX] < FewTrials || s.counts.kept[CondY] < FewTrials ||
        s.counts.kept[CondXY] < FewTrials)
      ++n;
  return n;
}

// Starts from unassigned, the rows without a subject label that a filter removed, so that the
// total covers them too.
ImportCounts TrialImport::Total() const {
  ImportCounts total = unassigned;
  for (const ImportedSubject& s : subjects) total.Add(s.counts);
  return total;
}

std::string TrialImport::DataText() const {
  // The 2 is for the CR LF after each line, so the text is built in one allocation.
  std::size_t size = 0;
  for (const ImportedSubject& s : subjects)
    for (const std::string& line : s.lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const ImportedSubject& s : subjects) {
    for (const std::string& line : s.lines) {
      text += line;
      text += "\r\n";
    }
  }
  return text;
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

TrialImport ImportTrialTable(std::string_view bytes, const ImportSettings& settings,
                             std::string_view tableName, const Regional& regional,
                             bool buildLines) {
  // The reader and the fields it returns view this text, so it must live until the last row is
  // read.
  const std::string text = DecodeTableText(bytes);
  TableReader reader(text);
  TrialImport result;
  result.delimiter = reader.Delimiter();
  result.header = ReadHeader(reader, tableName);
  const ColumnIndex index(result.header, tableName);
  // Columns are looked up before the rows are read, so a wrong name in the settings, filters
  // included, fails even when the table has no data.
  const std::size_t subjectCol = index(settings.subjectColumn);
  const std::size_t conditionCol = index(settings.conditionColumn);
  const std::size_t rtCol = index(settings.rtColumn);
  struct Filter {
    std::size_t column;
    std::string_view value;
  };
  std::vector<Filter> keep, drop;
  for (const RowFilter& f : settings.keep) keep.push_back({index(f.column), Trim(f.value)});
  for (const RowFilter& f : settings.drop) drop.push_back({index(f.column), Trim(f.value)});
  std::array<std::string_view, 3> conditions;
  for (int c = 0; c < 3; ++c) conditions[c] = Trim(settings.conditionValues[c]);

  Regional period;
  period.DecimalSeparator = ".";
  period.ThousandsSeparator = "";
  std::unordered_map<std::string, int> subjectIndex;
  // Successive rows of one subject reuse the last index and skip the hash look-up. An index is
  // kept because push_back may move the subjects, which would leave a stored pointer dangling.
  std::string lastLabel;
  int last = -1;
  std::vector<std::string_view> fields;
  // A row shorter than the header gives empty cells for its missing columns.
  auto cell = [&](std::size_t column) {
    return column < fields.size() ? Trim(fields[column]) : std::string_view();
  };

  while (reader.Next(fields)) {
    // Every row with a subject names it, so a subject whose rows are all filtered out is
    // reported rather than dropped.
    const std::string_view label = cell(subjectCol);
    ImportCounts* counts = &result.unassigned;
    ImportedSubject* subject = nullptr;
    if (!label.empty()) {
      if (last < 0 || label != lastLabel) {
        lastLabel.assign(label);
        auto [it, added] =
            subjectIndex.try_emplace(lastLabel, static_cast<int>(result.subjects.size()));
        if (added) result.subjects.push_back(ImportedSubject{lastLabel, {}, {}});
        last = it->second;
      }
      subject = &result.subjects[static_cast<std::size_t>(last)];
      counts = &subject->counts;
    }
    bool used = true;
    // A row must match every keep filter and no drop filter. Two keep filters on one column with
    // different values therefore leave nothing.
    for (const Filter& f : keep) used = used && cell(f.column) == f.value;
    for (const Filter& f : drop) used = used && cell(f.column) != f.value;
    if (!used) {
      ++counts->filtered;
      continue;
    }
    // This follows the filters, so an empty subject cell is tolerated in a row they remove.
    if (subject == nullptr)
      throw TableError(RowColumn(reader.Row(), result.header[subjectCol]) + ": the cell is empty.");
    const std::string_view condition = cell(conditionCol);
    if (condition.empty())
      throw TableError(RowColumn(reader.Row(), result.header[conditionCol]) +
                       ": the cell is empty.");
    int c = 0;
    while (c < 3 && condition != conditions[c]) ++c;
    // Rows of other conditions leave before their RT is looked at, so text in that cell is no
    // error.
    if (c == 3) {
      ++counts->otherConditions;
      continue;
    }
    const std::string_view rtText = cell(rtCol);
    if (IsOmission(rtText)) {
      ++counts->omitted;
      continue;
    }
    const std::optional<double> rt =
        ParseRt(rtText, result.delimiter, settings.rtInSeconds, period);
    if (!rt)
      throw TableError(RowColumn(reader.Row(), result.header[rtCol]) + ": " + Quoted(rtText) +
                       " is not a number.");
    // Both limits belong to the range: with 100 to 1000, an RT of 1000 is kept and 1000.1 is
    // counted as outside.
    if (settings.rangeGiven && !(*rt >= settings.rtMin && *rt <= settings.rtMax)) {
      ++counts->outsideRange;
      continue;
    }
    ++counts->kept[c];
    // The regional separator affects these lines alone; the RT was parsed with the period
    // settings.
    if (buildLines) AppendValue(subject->lines[c], *rt, regional.DecimalSeparator);
  }

  static constexpr const char* Names[3] = {"X", "Y", "XY"};
  // A subject with no kept trial in one condition fails the whole import, so a returned table has
  // RTs for all three conditions of each subject.
  for (std::size_t s = 0; s < result.subjects.size(); ++s) {
    const ImportedSubject& subject = result.subjects[s];
    for (int c = 0; c < 3; ++c) {
      if (subject.counts.kept[c] == 0)
        throw TableError("Subject " + std::to_string(s + 1) + " (" + Quoted(subject.label) +
                         ") has no trials in condition " + Names[c] + " (" + Quoted(conditions[c]) +
                         ") after filtering.");
    }
  }
  if (result.subjects.empty())
    throw TableError("The table " + Quoted(tableName) + " has no trials.");
  return result;
}

std::vector<std::string> TableHeader(std::string_view text) {
  TableReader reader(text);
  return ReadHeader(reader, "");
}

// Lists a column's non-empty values in order of first appearance, at most limit of them. An
// unknown column gives an empty list, but an empty text still throws from ReadHeader.
std::vector<std::string> DistinctValues(std::string_view text, std::string_view column,
                                        std::size_t limit) {
  TableReader reader(text);
  const std::vector<std::string> header = ReadHeader(reader, "");
  std::size_t col = 0;
  while (col < header.size() && header[col] != Trim(column)) ++col;
  std::vector<std::string> values;
  if (col == header.size()) return values;
  std::unordered_map<std::string, bool> seen;
  std::vector<std::string_view> fields;
  while (values.size() < limit && reader.Next(fields)) {
    if (col >= fields.size()) continue;
    std::string value(Trim(fields[col]));
    // The insertion succeeds for a new value only, so "A", "B", "A" gives A and B.
    if (!value.empty() && seen.emplace(value, true).second) values.push_back(value);
  }
  return values;
}

}  // namespace quellon
