// The route from a pilot to a plan's report, beside the analysis's: the pilot (the shell's
// data lines or a study read from a trial table), the library's planner through the shell's
// long-work runner (progress and Cancel), and the report in the shell's result lines. The
// batch run, the main window and the page take it.
#pragma once

#include <string>
#include <vector>

#include "app/run_host.h"
#include "quellon/plan_report.h"
#include "quellon/text_to_number.h"

namespace quellon {

struct PlanRequest {
  // The pilot; the shell's data lines when null.
  const Study* study = nullptr;
  PlanSettings plan;
  // The analysis every simulated study has; the count of percentiles comes from the shell's
  // text, as an analysis's does.
  Settings settings;
  Regional regional;
  PlanReportOptions report;
};

// Clears the result lines, reads the pilot, plans and writes the report. Refused with the
// planner's cause (a pilot that cannot be read or used, a grid beyond the limits); a
// percentile count that is not a number throws ConversionError.
Outcome<PlanResult> PlanAndReport(RunHost& shell, const PlanRequest& request);

}  // namespace quellon
