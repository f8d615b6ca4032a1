/*
 * Turns a pilot study into a plan and its report. The settings are completed from the shell and
 * checked first, then the pilot is taken from the request or read from the shell's data lines, and
 * the planner runs inside the shell's work runner. The old results are cleared at the start, so a
 * refused or failed plan leaves no earlier report standing.
 */
#include "app/plan_route.h"

#include <algorithm>

#include "app/text_numbers.h"
#include "quellon/data_line_reader.h"
#include "quellon/limits.h"

namespace quellon {

Outcome<PlanResult> PlanAndReport(RunHost& shell, const PlanRequest& request) {
  shell.ClearResults();
  Settings settings = request.settings;
  // A negative entry becomes 0 and is refused below, so the message for -5 says "not 0".
  settings.percentiles = std::max(0, TextToInt(shell.NPctilesText()));
  settings.decimalSeparator = request.regional.decimalSeparator;
  settings.allowNegativeRts = true;
  if (settings.percentiles < 1 || settings.percentiles > MaxPctiles)
    return Error{ErrorKind::Setting, "A plan needs 1 to " + std::to_string(MaxPctiles) +
                                         " percentile points, not " +
                                         std::to_string(settings.percentiles) + "."};
  // Declared out here because `pilot` may point to it until the planner has finished.
  Study lines;
  const Study* pilot = request.study;
  if (pilot == nullptr) {
    const int count = shell.DataLineCount();
    // For example, 7 lines leave a remainder of 1 and are refused.
    if (count % 3 != 0)
      return Error{ErrorKind::Data, "The pilot's data have " + std::to_string(count) +
                                        " lines, not three per subject (the RTs of X, of Y "
                                        "and of XY)."};
    if (count / 3 > MaxSubjects)
      return Error{ErrorKind::Data, "The pilot has " + std::to_string(count / 3) +
                                        " subjects; a pilot has at most " +
                                        std::to_string(MaxSubjects) + "."};
    DataLineReading reading = ReadDataLines(
        count / 3,
        [&shell](int index, std::string& scratch) { return shell.DataLineView(index, scratch); },
        request.regional);
    if (reading.failure) return Error{ErrorKind::Data, reading.failure->message.text};
    lines = std::move(reading.study);
    pilot = &lines;
  }
  // Starts as an error, so a runner that returns without calling the work yields a failure and no
  // report.
  Outcome<PlanResult> plan = Error{};
  shell.ExecutePlanWork([&](const Settings& s) { plan = PlanStudy(*pilot, request.plan, s); },
                        settings);
  if (plan) {
    shell.AppendResults(PlanReportLines(*plan, request.report));
    shell.ResultsCaretToStart();
  }
  return plan;
}

}  // namespace quellon
