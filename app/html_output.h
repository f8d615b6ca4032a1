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

// `dataFiles`: the files a folder or pattern stands for (none: the data file itself);
// `table` the import of a trial table (null for data lines); `study` the study analysed
// (null: read from the data lines for the trial counts).
struct BatchHtmlInputs {
  HtmlReportContext context;
  Study study;  // the data lines' study when `context.study` pointed nowhere
};
void FillBatchHtmlContext(const CommandLineState& cl, BatchHost& host,
                          const std::vector<std::string>& dataFiles, const TrialImport* table,
                          const Regional& regional, BatchHtmlInputs& inputs);

}  // namespace quellon
