#include "readers/import_pass.h"

#include "quellon/number_chars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/errors.h"
#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "readers/cell_reading.h"

namespace quellon {

namespace {

// How many different values of an SOA column that is not one are counted for its message.
constexpr std::size_t MaxCountedSoas = 100000;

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

// The subjects by label, in the order of their first rows, so that they keep the numbers
// they have by their first row whatever the filters remove; and the removed rows of labels
// that have no other row (yet).
class SubjectRegistry {
 public:
  explicit SubjectRegistry(TrialImport& result) : result_(result) {}
  void BeginFile(int index) { fileIndex_ = index; }

  // The subject of a row that stays; a label more than the analysis takes ends the import.
  ImportedSubject& Registered(std::string_view label, long long row) {
    if (last_ < 0 || !SameText(label, lastLabel_)) {
      lastLabel_.assign(label);
      auto [it, added] =
          subjectIndex_.try_emplace(lastLabel_, static_cast<int>(result_.subjects.size()));
      if (added) {
        // A subject more than the analysis takes ends the import here, before the rows of
        // thousands of subjects fill the memory.
        if (result_.subjects.size() == static_cast<std::size_t>(MaxSubjects))
          throw TableError("Row " + std::to_string(row) + " begins subject " +
                           std::to_string(MaxSubjects + 1) + " (" + Quoted(lastLabel_) +
                           "): this version can only handle a maximum of " +
                           std::to_string(MaxSubjects) + " subjects.");
        Seen(lastLabel_);
        const auto removed = removedOnly_.find(lastLabel_);
        if (removed != removedOnly_.end()) {
          result_.subjects.push_back(std::move(removed->second));
          removedOnly_.erase(removed);
        } else {
          result_.subjects.push_back(ImportedSubject{lastLabel_, {}, {}, {}, {}, {}, {}});
        }
      }
      last_ = it->second;
    }
    return InThisFile(result_.subjects[static_cast<std::size_t>(last_)]);
  }

  // The counts a removed row goes to: its subject's when the subject has rows, otherwise its
  // label's own (or the rows without a subject).
  ImportCounts& RemovedCounts(std::string_view label) {
    if (label.empty()) return result_.unassigned;
    if (last_ >= 0 && SameText(label, lastLabel_))
      return InThisFile(result_.subjects[static_cast<std::size_t>(last_)]).counts;
    const auto it = subjectIndex_.find(std::string(label));
    if (it != subjectIndex_.end())
      return InThisFile(result_.subjects[static_cast<std::size_t>(it->second)]).counts;
    Seen(label);
    auto [removed, added] = removedOnly_.try_emplace(std::string(label));
    if (added) removed->second.label.assign(label);
    return InThisFile(removed->second).counts;
  }

  // The counts of a row of another condition: its subject's, or those without a subject.
  ImportCounts& OtherCounts(std::string_view label, long long row) {
    return label.empty() ? result_.unassigned : Registered(label, row).counts;
  }

  // The subjects in the order of their first rows, and those the filters left out.
  void Finish() {
    auto byFirstRow = [&](const ImportedSubject& a, const ImportedSubject& b) {
      return firstSeen_[a.label] < firstSeen_[b.label];
    };
    std::stable_sort(result_.subjects.begin(), result_.subjects.end(), byFirstRow);
    for (auto& [label, subject] : removedOnly_) result_.excluded.push_back(std::move(subject));
    std::sort(result_.excluded.begin(), result_.excluded.end(), byFirstRow);
  }

 private:
  void Seen(std::string_view label) {
    firstSeen_.try_emplace(std::string(label), static_cast<long long>(firstSeen_.size()));
  }
  ImportedSubject& InThisFile(ImportedSubject& subject) const {
    if (subject.files.empty() || subject.files.back() != fileIndex_)
      subject.files.push_back(fileIndex_);
    return subject;
  }

  TrialImport& result_;
  std::unordered_map<std::string, int> subjectIndex_;
  std::string lastLabel_;
  int last_ = -1;
  int fileIndex_ = 0;
  std::unordered_map<std::string, long long> firstSeen_;
  std::unordered_map<std::string, ImportedSubject> removedOnly_;
};

// Whether a column's name could be the text of an RT: then a row of RTs could read as a
// header row, and the RTs' texts are made to be compared with it.
bool MayBeNumberText(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The columns one file's rows are read by.
struct FileColumns {
  std::size_t subject = NoColumn, rt = NoColumn, soa = NoColumn, group = NoColumn;
  // The condition column, or columns joined by "+" (two 0/1 columns, MATLAB's way): their
  // cells joined by "+" are the condition. A column whose name holds "+" is itself.
  std::vector<std::size_t> condition;
  struct Filter {
    std::size_t column;
    std::string_view value;
  };
  std::vector<Filter> keep, drop;
  // The names of the columns used: a row holding them is a header row.
  std::vector<std::string_view> names;
};

class Pass {
 public:
  Pass(const std::vector<FileTable>& tables, const ImportSettings& settings, bool severalFiles,
       const Regional& regional, bool buildLines, Reading reading, CommaScan& scan)
      : tables_(tables),
        settings_(settings),
        buildLines_(buildLines),
        reading_(reading),
        mark_(reading == Reading::Comma ? DecimalMark::Comma : DecimalMark::Period),
        scan_(scan),
        registry_(result_) {
    result_.severalFiles = severalFiles;
    result_.decimalSeparator = regional.decimalSeparator;
    result_.decimal = mark_;
    result_.header = tables.front().header;
    // The distinct headers: a row equal to any of them is a header again.
    for (const FileTable& table : tables) {
      if (!settings.columns.empty()) break;
      if (std::none_of(headers_.begin(), headers_.end(),
                       [&](const auto* h) { return *h == table.header; }))
        headers_.push_back(&table.header);
    }
    // Each condition's values: a list with "|" means any of them.
    for (int c = 0; c < 3; ++c) conditions_[c] = ValueList(settings.conditionValues[c]);
    catchValues_ = ValueList(settings.catchValue);
    period_.decimalSeparator = ".";
    period_.thousandsSeparator = "";
  }

  TrialImport Run() {
    for (std::size_t f = 0; f < tables_.size(); ++f) ReadFile(tables_[f], static_cast<int>(f));
    registry_.Finish();
    CheckSoaCount();
    if (!scan_.any) CheckSubjects(result_, settings_, tables_.front().name);
    return std::move(result_);
  }

 private:
  FileColumns ColumnsOf(const FileTable& table) const {
    const std::vector<std::string>& header = table.header;
    const ColumnIndex index(header, table.name);
    FileColumns cols;
    cols.subject = UsesFileName(settings_) ? NoColumn : index(settings_.subjectColumn);
    for (std::string_view name : ConditionColumns(settings_.conditionColumn, header))
      cols.condition.push_back(index(name));
    cols.rt = index(settings_.rtColumn);
    cols.soa = settings_.soaColumn.empty() ? NoColumn : index(settings_.soaColumn);
    cols.group = settings_.groupColumn.empty() ? NoColumn : index(settings_.groupColumn);
    // A column only a filter names may be missing from some files: empty there.
    auto filterColumn = [&](std::string_view name) {
      const std::size_t found = index.Find(name);
      if (found != NoColumn) return found;
      for (const FileTable& other : tables_)
        if (ColumnIndex(other.header, other.name).Find(name) != NoColumn) return NoColumn;
      return index(name);
    };
    for (const RowFilter& f : settings_.keep)
      cols.keep.push_back({filterColumn(f.column), TrimCell(f.value)});
    for (const RowFilter& f : settings_.drop)
      cols.drop.push_back({filterColumn(f.column), TrimCell(f.value)});
    cols.names = {header[cols.rt]};
    if (cols.subject != NoColumn) cols.names.push_back(header[cols.subject]);
    for (const std::size_t c : cols.condition) cols.names.push_back(header[c]);
    return cols;
  }

  // A table held as columns: each row's cells as its tab-separated text would give them,
  // the RTs kept as the numbers they are (their shortest text reads back as the same double).
  void ReadColumns(const FileTable& table, int index) {
    registry_.BeginFile(index);
    const TrialColumns& c = *table.columns;
    const FileColumns cols = ColumnsOf(table);
    // An RT's text is made only where a column name could equal it, a filter reads it, or a
    // unit must be read.
    bool numericName = false;
    for (const std::string_view name : cols.names)
      numericName = numericName || MayBeNumberText(name);
    bool rtTexts = numericName || settings_.rtUnit != RtUnit::Milliseconds;
    for (const auto* filters : {&cols.keep, &cols.drop})
      for (const FileColumns::Filter& f : *filters) rtTexts = rtTexts || f.column == cols.rt;
    const std::size_t rows = c.rt.size();
    fields_.assign(table.header.size(), std::string_view());
    const std::size_t soaField = c.soa.empty() ? NoColumn : 3;
    const std::size_t firstOther = soaField == NoColumn ? 3 : 4;
    // The common table (no filters, no SOAs, RTs in ms, names no RT could be) has what its
    // rows share read once per distinct cell: each condition's kind, and whether a label is
    // a column's name (then its rows take the whole check of a row).
    const bool plain = !rtTexts && cols.keep.empty() && cols.drop.empty() && soaField == NoColumn &&
                       cols.subject == 0 && cols.condition.size() == 1 && cols.condition[0] == 1 &&
                       cols.rt == 2 && !table.header[2].empty();
    enum : std::int8_t { Unknown = -1, NotName = 0, Name = 1 };
    std::vector<std::int8_t> kinds(plain ? c.condition.Levels().size() : 0, Unknown);
    std::vector<std::int8_t> names(plain ? c.subject.Levels().size() : 0, Unknown);
    const bool rtCellNamed = Among(cols.names, "0") || Among(cols.names, "");
    long long repeated = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (plain && !rtCellNamed && std::isfinite(c.rt[r])) {
        const std::int32_t subject = c.subject.Codes()[r];
        const std::int32_t condition = c.condition.Codes()[r];
        if (subject >= 0 && condition >= 0) {
          const std::string_view label = TrimCell(c.subject[r]);
          std::int8_t& name = names[static_cast<std::size_t>(subject)];
          if (name == Unknown) name = label.empty() || Among(cols.names, label) ? Name : NotName;
          if (name == NotName) {
            std::int8_t& kind = kinds[static_cast<std::size_t>(condition)];
            if (kind == Unknown) kind = static_cast<std::int8_t>(KindOf(TrimCell(c.condition[r])));
            const double rt = c.rt[r];
            columnRt_ = &rt;
            fields_[0] = c.subject[r];
            fields_[1] = c.condition[r];
            fields_[2] = "0";
            for (std::size_t k = 0; k < c.other.size(); ++k)
              fields_[firstOther + k] = c.other[k].second[r];
            ReadKind(table, cols, label, static_cast<long long>(r) + 1, static_cast<RowKind>(kind));
            continue;
          }
        }
      }
      fields_[0] = c.subject[r];
      fields_[1] = c.condition[r];
      const double rt = c.rt[r];
      columnRt_ = &rt;
      if (!std::isfinite(rt)) {
        fields_[2] = std::string_view();
      } else if (rtTexts) {
        rtText_ = ShortestDouble(rt);
        fields_[2] = rtText_;
      } else {
        fields_[2] = "0";  // a number's cell; the value is the column's
      }
      if (soaField != NoColumn) {
        soaText_ = std::isfinite(c.soa[r]) ? ShortestDouble(c.soa[r]) : std::string();
        fields_[soaField] = soaText_;
      }
      for (std::size_t k = 0; k < c.other.size(); ++k)
        fields_[firstOther + k] = c.other[k].second[r];
      if (!headers_.empty() && IsHeaderAgain(fields_, table.header, false)) {
        ++repeated;
        continue;
      }
      ReadRow(table, cols, static_cast<long long>(r) + 1);
    }
    columnRt_ = nullptr;
    ImportedFile file;
    file.repeatedHeaders = repeated;
    result_.repeatedHeaders += repeated;
    file.name.assign(table.name);
    file.encoding = table.text.encoding;
    result_.delimiter = '\t';
    result_.encoding = file.encoding;
    result_.files.push_back(std::move(file));
  }

  // The RT of the row being read: the column's number, or the cell's reading.
  std::optional<double> RowRt(std::string_view rtText) const {
    if (columnRt_ != nullptr && settings_.rtUnit == RtUnit::Milliseconds) return *columnRt_;
    return quellon::ReadRt(rtText, mark_, settings_.rtUnit, period_);
  }

  // The RT cell as a message quotes it.
  std::string RtCellShown(std::string_view rtCell) const {
    if (columnRt_ != nullptr && !std::isfinite(*columnRt_)) return {};
    return columnRt_ != nullptr ? ShortestDouble(*columnRt_) : std::string(rtCell);
  }

  void ReadFile(const FileTable& table, int index) {
    if (table.columns != nullptr) {
      ReadColumns(table, index);
      return;
    }
    registry_.BeginFile(index);
    ImportedFile file;
    file.name.assign(table.name);
    file.encoding = table.text.encoding;
    file.skippedLines = table.text.skippedLines;
    file.skippedByGuess = table.text.skippedByGuess;
    file.headerFound = table.headerFound;
    try {
      TableReader reader(table.text);
      // The header row was read and checked with the file (ReadFileTable): passed over here.
      if (settings_.columns.empty()) reader.Next(fields_);
      reader.SetMaxFields(std::max<std::size_t>(table.header.size(), 1));
      const FileColumns cols = ColumnsOf(table);
      while (reader.Next(fields_)) {
        if (!headers_.empty() && std::any_of(headers_.begin(), headers_.end(), [&](const auto* h) {
              return IsHeaderAgain(fields_, *h, reader.MoreFields());
            })) {
          ++file.repeatedHeaders;
          continue;
        }
        ReadRow(table, cols, reader.Row());
      }
      if (!reader.Failure().empty()) throw TableError(reader.Failure());
    } catch (const TableError& e) {
      throw TableError(InFile(e.what(), table.name, result_.severalFiles));
    }
    // What the table as a whole was read as.
    if (result_.files.empty()) {
      result_.delimiter = DetectDelimiter(table.text.FromHeader());
      result_.encoding = file.encoding;
    } else if (std::none_of(result_.files.begin(), result_.files.end(),
                            [&](const ImportedFile& f) { return f.encoding == file.encoding; })) {
      result_.encoding += ", " + file.encoding;
    }
    result_.skippedLines += file.skippedLines;
    result_.skippedByGuess = result_.skippedByGuess || file.skippedByGuess;
    result_.repeatedHeaders += file.repeatedHeaders;
    result_.files.push_back(std::move(file));
  }

  std::string_view Cell(std::size_t column) const {
    return column < fields_.size() ? TrimCell(fields_[column]) : std::string_view();
  }

  // The row's condition: the cell, or the cells of joined columns with "+" between.
  std::string_view Condition(const FileColumns& cols) {
    if (cols.condition.size() == 1) return Cell(cols.condition[0]);
    joinedCondition_.clear();
    for (std::size_t k = 0; k < cols.condition.size(); ++k) {
      if (k > 0) joinedCondition_ += '+';
      joinedCondition_ += Cell(cols.condition[k]);
    }
    return joinedCondition_;
  }

  void ReadRow(const FileTable& table, const FileColumns& cols, long long row) {
    // A row holding a column's own name is a header of other columns (files joined into
    // one), never a subject.
    auto isColumnName = [&](std::string_view text) { return Among(cols.names, text); };
    if (settings_.columns.empty() &&
        (isColumnName(Cell(cols.rt)) ||
         (cols.subject != NoColumn && isColumnName(Cell(cols.subject)))) &&
        HoldsColumns(HeaderNames(fields_), settings_, false))
      throw TableError("Row " + std::to_string(row) +
                       " looks like a header row but differs from the table's header: files "
                       "joined into one lose their own headers; read them as a folder or a "
                       "pattern (\"data/*.csv\") instead.");
    // Rows the filters remove register no subject: a subject whose rows are all removed is
    // left out of the study (and listed as excluded), not an error.
    const std::string_view label = cols.subject == NoColumn ? table.stem : Cell(cols.subject);
    bool used = true;
    for (const FileColumns::Filter& f : cols.keep) used = used && SameText(Cell(f.column), f.value);
    for (const FileColumns::Filter& f : cols.drop)
      used = used && !SameText(Cell(f.column), f.value);
    if (!used) {
      ++registry_.RemovedCounts(label).filtered;
      return;
    }
    ReadKind(table, cols, label, row, KindOf(Condition(cols)));
  }

  // What a row's condition makes it. Instruction, fixation and loop rows have no condition:
  // other conditions, like catch trials.
  enum class RowKind : std::int8_t { X, Y, XY, Catch, Other };
  RowKind KindOf(std::string_view condition) const {
    int c = 0;
    while (c < 3 && (condition.empty() || !Among(conditions_[c], condition))) ++c;
    if (c < 3) return static_cast<RowKind>(c);
    return !condition.empty() && Among(catchValues_, condition) ? RowKind::Catch : RowKind::Other;
  }

  // A row that stays through the filters, by its kind.
  void ReadKind(const FileTable& table, const FileColumns& cols, std::string_view label,
                long long row, RowKind kind) {
    if (kind == RowKind::Other) {
      ++registry_.OtherCounts(label, row).otherConditions;
      return;
    }
    if (kind == RowKind::XY && cols.soa != NoColumn && !SoaKept(table, cols, row)) {
      ++registry_.OtherCounts(label, row).otherConditions;
      return;
    }
    if (label.empty())
      throw TableError(cols.subject == NoColumn
                           ? "The file " + Quoted(table.name) + " has no name to be its subject."
                           : RowColumn(row, table.header[cols.subject]) + ": the cell is empty.");
    if (cols.group != NoColumn) NoteGroup(table, cols, label, row);
    if (kind == RowKind::Catch)
      ReadCatchRt(table, cols, label, row);
    else
      ReadRt(table, cols, label, row, static_cast<int>(kind));
  }

  // A used row's group: its subject's first, the same in every row after.
  void NoteGroup(const FileTable& table, const FileColumns& cols, std::string_view label,
                 long long row) {
    const std::string_view cell = TrimCell(Cell(cols.group));
    if (cell.empty())
      throw TableError(RowColumn(row, table.header[cols.group]) +
                       ": the cell is empty; every subject's rows name its group.");
    ImportedSubject& subject = registry_.Registered(label, row);
    if (subject.group.empty()) {
      subject.group.assign(cell);
    } else if (subject.group != cell) {
      throw TableError(RowColumn(row, table.header[cols.group]) + ": subject " +
                       Quoted(subject.label) + " is in group " + Quoted(cell) + " here and in " +
                       Quoted(subject.group) +
                       " in an earlier row; a subject belongs to one "
                       "group.");
    }
  }

  // The redundant rows are split by their SOA: true when the row's SOA is analysed.
  bool SoaKept(const FileTable& table, const FileColumns& cols, long long row) {
    const std::string_view soaCell = Cell(cols.soa);
    const std::optional<double> soa = TryTextToReal(soaCell, period_);
    if (!soa || !std::isfinite(*soa))
      throw TableError(RowColumn(row, table.header[cols.soa]) + ": " + Quoted(soaCell) +
                       " is not an SOA (a number of ms).");
    // An SOA shifts a single target's distribution on the tables of 0..MaxRT ms.
    if (!(std::fabs(*soa) < MaxRT))
      throw TableError(RowColumn(row, table.header[cols.soa]) + ": " + Quoted(soaCell) +
                       " is not an SOA the analysis can take: an SOA lies within " +
                       std::to_string(MaxRT) + " ms either way.");
    const double value = *soa == 0 ? 0.0 : *soa;
    const auto at = std::lower_bound(result_.soas.begin(), result_.soas.end(), value);
    if (at == result_.soas.end() || *at != value) {
      // Beyond the SOAs an analysis takes, the values are only counted.
      if (result_.soas.size() <= static_cast<std::size_t>(MaxSoas))
        result_.soas.insert(at, value);
      else if (otherSoas_.size() < MaxCountedSoas)
        otherSoas_.insert(value);
    }
    return !settings_.soa || value == *settings_.soa;
  }

  // A catch row: no response (an omission value), or a fast guess with its RT. Its subject is
  // registered once a row of it stays.
  void ReadCatchRt(const FileTable& table, const FileColumns& cols, std::string_view label,
                   long long row) {
    const std::string_view rtCell = Cell(cols.rt);
    const std::string_view rtText = RtCellText(rtCell);
    ++registry_.Registered(label, row).counts.catchTrials;
    if (IsOmission(rtText)) return;
    const std::optional<double> guess = RowRt(rtText);
    if (!guess || !(*guess < MaxRT))
      throw TableError(RowColumn(row, table.header[cols.rt]) + ": " + Quoted(RtCellShown(rtCell)) +
                       " is not an RT of a catch trial (a number below " + std::to_string(MaxRT) +
                       " ms).");
    ImportedSubject& subject = registry_.Registered(label, row);
    ++subject.counts.catchResponses;
    if (buildLines_) subject.catchRts.push_back(*guess);
  }

  // A row of X, Y or XY: an omission, an RT outside the range, or a kept RT. The subject is
  // registered only once the row stays (the RT range may still remove it).
  void ReadRt(const FileTable& table, const FileColumns& cols, std::string_view label,
              long long row, int c) {
    const std::string_view rtCell = Cell(cols.rt);
    const std::string_view rtText = RtCellText(rtCell);
    if (IsOmission(rtText)) {
      ImportedSubject& omitting = registry_.Registered(label, row);
      ++omitting.counts.omitted;
      ++omitting.omittedBy[c];
      return;
    }
    auto notANumber = [&] {
      return TableError(RowColumn(row, table.header[cols.rt]) + ": " + Quoted(RtCellShown(rtCell)) +
                        " is not a number.");
    };
    if (reading_ == Reading::Scan && Holds(rtText, ',')) {
      const CommaUse use = ClassifyCommas(rtText);
      if (use == CommaUse::Invalid) throw notANumber();
      NoteCommas(use, rtCell, table.header[cols.rt], table.name, row);
      // Read again by the pass that knows the column's reading.
      ++registry_.Registered(label, row).counts.kept[c];
      return;
    }
    const std::optional<double> rt = RowRt(rtText);
    if (!rt) throw notANumber();
    if (settings_.rangeGiven && !(*rt >= settings_.rtMin && *rt <= settings_.rtMax)) {
      ++registry_.RemovedCounts(label).outsideRange;
      return;
    }
    if (!(*rt < MaxRT))
      throw TableError(RowColumn(row, table.header[cols.rt]) + ": " + Quoted(RtCellShown(rtCell)) +
                       " is " + std::to_string(MaxRT) +
                       " ms or more, beyond what the analysis can tabulate; an RT range "
                       "(-rtrange MIN MAX) leaves such trials out.");
    ImportedSubject& keeping = registry_.Registered(label, row);
    ++keeping.counts.kept[c];
    ++result_.keptTrials;
    if (*rt < 10.0) ++result_.keptBelowTen;
    if (buildLines_) keeping.rts[c].push_back(*rt);
  }

  // What the commas of an RT cell say about the column's reading.
  void NoteCommas(CommaUse use, std::string_view rtCell, std::string_view column,
                  std::string_view file, long long row) {
    scan_.any = true;
    switch (use) {
      case CommaUse::Decimal:
        scan_.decimal = true;
        break;
      case CommaUse::Grouping:
        scan_.grouping = true;
        break;
      case CommaUse::Ambiguous:
        if (scan_.ambiguousRow == 0) {
          scan_.ambiguousRow = row;
          scan_.ambiguousCell.assign(rtCell);
          scan_.column = column;
          scan_.file = file;
        }
        break;
      case CommaUse::Invalid:
        break;
    }
  }

  void CheckSoaCount() const {
    if (result_.soas.size() <= static_cast<std::size_t>(MaxSoas)) return;
    const std::size_t count = result_.soas.size() + otherSoas_.size();
    throw TableError("The SOA column " + Quoted(TrimCell(settings_.soaColumn)) + " holds " +
                     (otherSoas_.size() == MaxCountedSoas ? "more than " : "") +
                     std::to_string(count) + " different values in its XY rows: an SOA column " +
                     "holds a few (at most " + std::to_string(MaxSoas) + "), so " +
                     Quoted(TrimCell(settings_.soaColumn)) +
                     " does not look like one. Name the column that holds each trial's SOA.");
  }

  const std::vector<FileTable>& tables_;
  const ImportSettings& settings_;
  const bool buildLines_;
  const Reading reading_;
  const DecimalMark mark_;
  CommaScan& scan_;
  TrialImport result_;
  SubjectRegistry registry_;
  std::vector<const std::vector<std::string>*> headers_;
  std::array<std::vector<std::string_view>, 3> conditions_;
  std::vector<std::string_view> catchValues_;
  Regional period_;
  std::unordered_set<double> otherSoas_;  // SOAs beyond the first MaxSoas + 1, counted
  std::vector<std::string_view> fields_;
  std::string joinedCondition_;
  // Reading a table held as columns: the row's RT and the texts its cells are made of.
  const double* columnRt_ = nullptr;
  std::string rtText_, soaText_;
};

}  // namespace

TrialImport ImportPass(const std::vector<FileTable>& tables, const ImportSettings& settings,
                       bool severalFiles, const Regional& regional, bool buildLines,
                       Reading reading, CommaScan& scan) {
  return Pass(tables, settings, severalFiles, regional, buildLines, reading, scan).Run();
}

}  // namespace quellon
