// The program's one route from data to report: the data (the shell's data lines or a study
// read from a trial table) with the program's limits, the library's analysis, its messages
// and questions through the shell in the order the analysis meets them, and the report in
// the shell's result lines. The batch run, the main window and the page all take it.
#pragma once

#include <string>
#include <vector>

#include "app/run_host.h"
#include "quellon/analysis.h"
#include "quellon/text_to_number.h"

namespace quellon {

struct RouteRequest {
  // The study to analyse; the shell's data lines when null.
  const Study* study = nullptr;
  // The subjects' labels for data lines made from a trial table (used when there are as
  // many as subjects).
  std::vector<std::string> labels;
  // The analyses asked for. The count of percentiles comes from the shell's text, and so
  // do the SOAs when soasFromTexts (the window's edits); otherwise the settings' SOAs hold.
  Settings settings;
  bool soasFromTexts = false;
  // Percentiles that cannot be estimated are shown with the question about the
  // explanation; without warnings they are not shown at all.
  bool showWarnings = true;
  Regional regional;
  // The report header's data file ("" for none: the batch run's report has none).
  std::string dataFileName;
};

// Clears the result lines, analyses, and on success writes the report. The result says
// whether it succeeded and, when it did not, why (failureCause, failureHelp). More than 500
// subjects, or an RT of a data line that the tables cannot hold, end the process through the
// shell (exit code 1). A percentile count or SOA text that is not a number throws
// ConversionError.
AnalysisResult AnalyzeAndReport(RunHost& shell, const RouteRequest& request);

// Replaces the shell's result lines with the report of a successful analysis.
void WriteReport(const AnalysisResult& result, const ReportOptions& options, RunHost& shell);

// What a failed analysis shows: "The analysis failed: <first cause>; <what helps>."
std::string AnalysisFailedText(const AnalysisResult& result);

}  // namespace quellon
