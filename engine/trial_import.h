// A trial table turned into the program's data: three data lines (X, Y, XY) per subject,
// with counts of every row that was not used and why.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_state.h"
#include "engine/trial_table.h"

namespace quellon {

// The conditions in the order of a subject's data lines.
enum TrialCondition { CondX = 0, CondY = 1, CondXY = 2 };

struct RowFilter {
  std::string column;
  std::string value;
};

struct ImportSettings {
  // Header texts of the three columns used.
  std::string subjectColumn;
  std::string conditionColumn;
  std::string rtColumn;
  // The condition column's values for X, Y and XY.
  std::array<std::string, 3> conditionValues = {"X", "Y", "XY"};
  std::vector<RowFilter> keep;  // a row is used only when every one holds
  std::vector<RowFilter> drop;  // a row is not used when any one holds
  bool rangeGiven = false;      // RTs outside [rtMin, rtMax] ms are not used
  double rtMin = 0.0;
  double rtMax = 0.0;
  bool rtInSeconds = false;  // RTs are multiplied by 1000
};

// What became of a subject's rows.
struct ImportCounts {
  std::array<long long, 3> kept = {0, 0, 0};  // per condition
  long long omitted = 0;                      // empty, NA, NaN, None, null or inf RT
  long long outsideRange = 0;
  long long filtered = 0;         // removed by a keep or drop filter
  long long otherConditions = 0;  // a condition other than X, Y and XY
  void Add(const ImportCounts& other);
};

struct ImportedSubject {
  std::string label;  // the subject column's text
  ImportCounts counts;
  std::array<std::string, 3> lines;  // the data lines X, Y, XY (empty when not built)
};

// Subjects with fewer kept trials than this in a condition make a warning.
inline constexpr long long FewTrials = 20;

struct TrialImport {
  std::vector<std::string> header;
  char delimiter = ',';
  std::vector<ImportedSubject> subjects;  // in the order of their first row
  ImportCounts unassigned;                // filtered rows without a subject
  int FewTrialSubjects() const;
  ImportCounts Total() const;
  // The data lines of all subjects, each ended by CR LF: the program's data format.
  std::string DataText() const;
  std::vector<std::string> Labels() const;
};

// Imports the table (file bytes, any of the encodings DecodeTableText reads). The RTs are
// written with the regional decimal separator, each as the shortest text that reads back as
// the same double. With buildLines false only the counts are made (a preview).
// TableError, its message naming the table, row and column, for: a column not in the
// header, an RT that is not a number, an empty subject or condition cell in a row that the
// filters keep, a subject left without trials in a condition.
TrialImport ImportTrialTable(std::string_view bytes, const ImportSettings& settings,
                             std::string_view tableName, const Regional& regional,
                             bool buildLines = true);

// The warning for subjects with few trials; empty when there are none.
std::string FewTrialsWarning(int subjects);

// The header texts, and the distinct values of one column in the order first seen (at most
// `limit`), for choosers.
std::vector<std::string> TableHeader(std::string_view text);
std::vector<std::string> DistinctValues(std::string_view text, std::string_view column,
                                        std::size_t limit = 200);

}  // namespace quellon
