// The HTML report of a batch run: what it says besides the result, from the run's command
// line (the data files and their hashes, the import, the equivalent command, the seed, the
// date).
#pragma once

#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "quellon/html_report.h"

namespace quellon {

// `tableFiles`: a trial table's files, hashed when they were read (none: the data lines of
// the data file, read again for their hash and trial counts);
// `table` the import of a trial table (null for data lines); `study` the study analysed
// (null: read from the data lines for the trial counts).
struct BatchHtmlInputs {
  HtmlReportContext context;
  Study study;  // the data lines' study when `context.study` pointed nowhere
};
void FillBatchHtmlContext(const CommandLineState& cl, BatchHost& host,
                          const std::vector<HtmlDataFile>& tableFiles, const TrialImport* table,
                          const Regional& regional, BatchHtmlInputs& inputs);

}  // namespace quellon
