// The batch run of a comparison (-group, -contrast): the groups or levels of the table, the
// comparison's report in the results file, its CSV table.
#pragma once

#include "app/batch_run.h"
#include "app/table_source.h"
#include "quellon/comparison.h"

namespace quellon {

// The two studies a comparison compares, from the table (imported with the run's settings)
// and its files: the subjects of each group, or each subject's trials at each level. Refused
// with the cause (a column with other than two groups, a subject without trials at a level).
struct ComparedStudies {
  Study a, b;
  std::string column, nameA, nameB;
  bool within = false;
};
Outcome<ComparedStudies> StudiesToCompare(const ResolvedSettings& settings,
                                          const TableSource& source, const TrialImport& table,
                                          const Regional& regional);

// The comparison's settings from the run's: the permutation test's count, range and seed
// (10000, 0 to 1 and 1 without them).
ComparisonSettings ComparisonSettingsOf(const Settings& analysis);

// Compares and writes the report, -groupcsv or -contrastcsv; a refusal throws DataError.
void CompareFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                            const TableSource& source, const TrialImport& table);

}  // namespace quellon
