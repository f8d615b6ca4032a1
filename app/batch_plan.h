// The batch run of a plan (-plan): the pilot, the plan's report in the results file, its
// CSV table and figure.
#pragma once

#include "app/batch_run.h"
#include "quellon/html_report.h"
#include "quellon/trial_table.h"

namespace quellon {

// Plans from the data file's lines, or from the table when one is given; a plan that is
// refused throws DataError (nothing written); one cancelled by Ctrl-C writes what it counted,
// marked, and ends with exit code 130.
void PlanFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                         const std::vector<HtmlDataFile>& tableFiles, const TrialImport* table);

}  // namespace quellon
