/// \file
/// A trial table turned into the program's data: three data lines (X, Y, XY) per subject,
/// with counts of every row that was not used and why.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quellon/study.h"
#include "quellon/table_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

/// The conditions in the order of a subject's data lines.
enum class TrialCondition { X = 0, Y = 1, XY = 2 };

/// A value per condition: indexed by a TrialCondition, or by 0, 1 and 2 in a loop over all.
template <typename T>
struct PerCondition : std::array<T, 3> {
  using std::array<T, 3>::operator[];
  T& operator[](TrialCondition c) { return (*this)[static_cast<std::size_t>(c)]; }
  const T& operator[](TrialCondition c) const { return (*this)[static_cast<std::size_t>(c)]; }
};

struct RowFilter {
  std::string column;
  std::string value;
};

/// How the RT column's commas and periods are read. With Guess the column decides: decimal
/// commas (356,3) make periods thousands separators; commas that can only group thousands
/// (1,364.5 or 1,364,500) make the period the decimal separator; commas that could be either
/// (1,364 alone) stop the import with a message asking for the choice.
enum class DecimalMark { Guess, Comma, Period };

/// The unit of an RT column: milliseconds, seconds (PsychoPy, jsPsych's seconds, E-Prime's
/// exports in s) or tenths of a millisecond (Presentation's logs). Cells are converted by
/// moving the decimal point, exactly.
enum class RtUnit { Milliseconds, Seconds, TenthsOfMilliseconds };

/// "ms", "s" or "0.1ms", as -rtunit takes it; nothing for another text.
std::optional<RtUnit> RtUnitNamed(std::string_view name);
const char* RtUnitName(RtUnit unit);

struct ImportSettings {
  /// Header texts of the three columns used.
  std::string subjectColumn;
  std::string conditionColumn;
  std::string rtColumn;
  /// The condition column's values for X, Y and XY.
  std::array<std::string, 3> conditionValues = {"X", "Y", "XY"};
  /// The condition value of catch trials (no target); empty: none are named.
  std::string catchValue;
  std::vector<RowFilter> keep;  ///< a row is used only when every one holds
  std::vector<RowFilter> drop;  ///< a row is not used when any one holds
  bool rangeGiven = false;      ///< RTs outside [rtMin, rtMax] ms are not used
  double rtMin = 0.0;
  double rtMax = 0.0;
  RtUnit rtUnit = RtUnit::Milliseconds;  ///< the RT column's unit
  /// Lines before the header row; with GuessSkipRows the header row is the first line that
  /// holds every column named (the table's and the filters').
  int skipRows = GuessSkipRows;
  DecimalMark decimal = DecimalMark::Guess;
  /// The names of the columns of a table without a header row (its first line is data);
  /// empty: the table has a header row.
  std::vector<std::string> columns;
  /// The sheet of a workbook to read; empty: its first sheet.
  std::string sheet;
  /// A column holding the SOA of each redundant (XY) row, in ms (the onset of Y minus that of
  /// X; rows of X and Y ignore it). Its distinct values are TrialImport::soas; with `soa`
  /// given, only the XY rows of that SOA are used (the others count as other conditions).
  std::string soaColumn;
  std::optional<double> soa;
  /// A column naming each subject's group (the same in all of its rows that are used);
  /// empty: none. Each subject's value is ImportedSubject::group.
  std::string groupColumn;
  /// The two groups to compare when the group column holds more; empty: the two it holds.
  std::vector<std::string> groups;
  /// A column whose two values split each subject's trials into two levels, each with its
  /// own X, Y and XY (a comparison within subjects); empty: none.
  std::string contrastColumn;
  std::array<std::string, 2> contrastLevels;
  /// A comparison between groups or between levels is asked for.
  bool Compares() const { return !groupColumn.empty() || !contrastColumn.empty(); }
};

/// The SOAs of X and of Y of the analysis at one SOA v of the SOA column (Y's onset minus X's):
/// 0 and v for v of 0 or more, |v| and 0 below.
std::pair<double, double> SoasAt(double soa);

/// The name an output file of the analysis at one SOA gets: "-soa" and the SOA before its
/// extension ("results.txt" at -33 ms: "results-soa-33.txt").
std::string NameAtSoa(const std::string& name, double soa);

/// The subject column that takes each row's subject from its file's name, without folder
/// and extension (per-participant files whose rows do not name the participant).
inline constexpr std::string_view FileNameColumn = "@file";

/// One file of a table read from several (a folder, a pattern). Each file has its own header
/// row and column order; columns are matched by name.
struct TableFile {
  std::string name;        ///< as messages and the summary name it
  std::string_view bytes;  ///< the file's bytes, which must outlive the import
};

/// What became of a subject's rows.
struct ImportCounts {
  PerCondition<long long> kept{};  ///< per condition
  long long omitted = 0;           ///< empty, NA, NaN, None, null or inf RT
  long long outsideRange = 0;
  long long filtered = 0;         ///< removed by a keep or drop filter
  long long otherConditions = 0;  ///< a condition other than X, Y and XY, or none
  long long catchTrials = 0;      ///< kept catch rows (responses and omissions)
  long long catchResponses = 0;   ///< of them, with an RT: fast guesses
  void Add(const ImportCounts& other);
};

struct ImportedSubject {
  std::string label;  ///< the subject column's text
  ImportCounts counts;
  /// The kept RTs of X, Y and XY in ms, in the order of their rows (empty when not built).
  PerCondition<std::vector<double>> rts;
  PerCondition<long long> omittedBy{};  ///< omissions per condition
  std::vector<double> catchRts;         ///< RTs of catch trials (guesses)
  std::vector<int> files;  ///< the files its rows came from (indices into TrialImport::files)
  std::string group;       ///< its value of the group column (ImportSettings::groupColumn)
  /// The data line of condition c: each RT as the shortest text of its double, the decimal
  /// separator as given.
  std::string Line(int c, const std::string& decimalSeparator) const;
  std::string Line(TrialCondition c, const std::string& decimalSeparator) const {
    return Line(static_cast<int>(c), decimalSeparator);
  }
};

/// Subjects with fewer kept trials than this in a condition make a warning.
inline constexpr long long FewTrials = 20;

/// What one file of the table was read as.
struct ImportedFile {
  std::string name;
  std::string encoding;
  long long skippedLines = 0;     ///< lines before its header row
  bool skippedByGuess = false;    ///< the first line, skipped as not a header row
  bool headerFound = false;       ///< found as the first line holding the columns named
  long long repeatedHeaders = 0;  ///< rows equal to a header, skipped
};

struct TrialImport {
  std::vector<ImportedFile> files;  ///< in the order read
  bool severalFiles = false;        ///< a folder or a pattern: messages name the file
  std::vector<std::string> header;  ///< the first file's
  char delimiter = ',';
  std::string encoding;                       ///< what the bytes were read as (all files)
  long long skippedLines = 0;                 ///< lines before the header rows (all files)
  bool skippedByGuess = false;                ///< the first line was skipped as not a header row
  long long repeatedHeaders = 0;              ///< rows equal to a header (files joined), skipped
  DecimalMark decimal = DecimalMark::Period;  ///< how the RTs were read
  long long keptTrials = 0;                   ///< all subjects, all conditions
  long long keptBelowTen = 0;                 ///< of them, RTs below 10 ms: seconds read as ms?
  std::vector<ImportedSubject> subjects;      ///< in the order of their first row
  std::vector<double> soas;  ///< the SOA column's values of the XY rows used, ascending
  /// Labels whose rows the filters (-keep, -drop, -rtrange) all removed: not in the study.
  std::vector<ImportedSubject> excluded;
  ImportCounts unassigned;  ///< filtered rows without a subject
  int FewTrialSubjects() const;
  ImportCounts Total() const;
  std::string decimalSeparator = ".";  ///< of the data lines (the regional one at import)
  /// The data lines of all subjects, each ended by CR LF: the program's data format.
  std::string DataText() const;
  std::vector<std::string> Labels() const;
  /// The subjects as a study: labels, samples, omissions; no text between.
  Study ToStudy() const;
  /// The names of the files a subject's rows came from, joined by "; ".
  std::string FilesOf(const ImportedSubject& subject) const;
};

/// Imports the table (file bytes, any of the encodings DecodeTableText reads). Rows equal to
/// the header are skipped and counted; rows without a condition count as other conditions.
/// An RT cell may hold a list, as PsychoPy writes when it stores every key: its first value
/// is the RT, an empty list an omission. The RTs are kept as numbers; the data lines
/// (DataText) write them with the regional decimal separator, each as the exact text of its
/// double. With buildLines false only the counts are made (a preview).
/// The error, its message naming the table, row and column, for: a column not in the
/// header, an RT that is not a number or whose commas could be read two ways, an RT of
/// MaxRT ms or more, an empty subject cell in a row of X, Y or XY that the filters keep, a
/// subject that keeps rows but no trials in a condition. A subject whose rows the filters all
/// remove is not a subject of the study: it is listed in `excluded`.
Outcome<TrialImport> ImportTrialTable(std::string_view bytes, const ImportSettings& settings,
                                      std::string_view tableName, const Regional& regional,
                                      bool buildLines = true);

/// Imports several files as one table, in the order given: each file's header row is found
/// on its own, a column the table names must be in every file, a column only a filter names
/// is empty in a file without it, and every message names the file. The subjects' rows may
/// come from several files; a subject's number is that of its first row.
Outcome<TrialImport> ImportTrialTables(const std::vector<TableFile>& files,
                                       const ImportSettings& settings, const Regional& regional,
                                       bool buildLines = true);

/// Reads and imports the table a name stands for: one file, a folder's table files or the
/// files of a pattern (ListTableFiles), as the batch run reads its data file; the error also
/// for a file that cannot be read, and for files too large together for the memory.
Outcome<TrialImport> ImportTrialTableAt(const std::string& name, const ImportSettings& settings,
                                        const Regional& regional);

/// Makes the table's header row the first line that holds every column the settings name
/// (the table's, and the filters' where a line has them), when it comes after the header row
/// the table has; true when lines before it were so passed over. The table is left as it is
/// otherwise.
bool FindHeaderByColumns(TableText& table, const ImportSettings& settings);

/// When one value stands for two conditions (X, Y, XY and the catch trials' value): the
/// message that says so; nothing otherwise. The import refuses such settings.
std::optional<std::string> ConditionValueClash(const ImportSettings& settings);

/// The RT text of a cell: a list ("[0.532, 0.871]", as PsychoPy writes when it stores every
/// key) gives its first value, an empty list an empty text (an omission); other cells are
/// themselves.
std::string_view RtCellText(std::string_view cell);

/// The warning when catch trials were named but none of them holds a response (so no fast
/// guesses can be corrected for); empty otherwise.
std::string CatchTrialsWarning(const TrialImport& table, const ImportSettings& settings);

/// The warning for subjects with few trials; empty when there are none.
std::string FewTrialsWarning(int subjects);

/// The note that lines before the header row were skipped (the first line, as not a header
/// row, or those before the first line that holds the columns named); empty when none were.
std::string SkippedLineNote(const TrialImport& table, std::string_view tableName);

/// The warning for RTs that look like seconds read as ms (their median is below 10), from a
/// table imported with its data lines written with `decimalSeparator`; empty when they do
/// not look like seconds.
std::string SecondsWarning(const TrialImport& table, const std::string& decimalSeparator);

/// The note naming the subjects the filters left out (the first five); empty when none was.
std::string ExcludedSubjectsNote(const TrialImport& table);

/// What an import of a table tells before its analysis, in order: the skipped first line, the
/// subjects the filters left out, the few-trials warning (a message the user sees as such; the
/// others are notes), the catch trials without responses, and (when the unit was not given) RTs
/// that look like seconds.
struct ImportNotice {
  bool message = false;
  std::string text;
};
std::vector<ImportNotice> ImportNotices(const TrialImport& table, const ImportSettings& settings,
                                        std::string_view tableName, bool unitGiven,
                                        const std::string& decimalSeparator);

/// The columns a condition column's name stands for: the name itself when the header has it,
/// otherwise its parts between "+" (two 0/1 columns, "Visual+Auditory", whose cells joined by
/// "+" are the condition).
std::vector<std::string_view> ConditionColumns(std::string_view name,
                                               const std::vector<std::string>& header);

/// The header texts (without blanks around them, and without the unnamed empty columns that
/// a delimiter at the end of every line makes), and the distinct values of one column in
/// the order first seen (at most `limit`), for choosers; of joined condition columns, their
/// cells joined by "+". Nothing for a table whose header cannot be read; the values up to a
/// quoted field that is never closed.
std::vector<std::string> TableHeader(const TableText& table);
std::vector<std::string> DistinctValues(const TableText& table, std::string_view column,
                                        std::size_t limit = 200);

}  // namespace quellon
