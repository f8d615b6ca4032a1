// The batch run of a comparison (-group, -contrast): the groups or levels of the table, the
// comparison's report in the results file, its CSV table.
#pragma once

#include "app/batch_run.h"
#include "app/table_source.h"
#include "quellon/comparison.h"

namespace quellon {

// Compares and writes the report, -groupcsv or -contrastcsv; a refusal throws DataError.
void CompareFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                            const std::vector<HtmlDataFile>& tableFiles, const TableSource& source,
                            const TrialImport& table);

}  // namespace quellon
