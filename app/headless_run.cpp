/*
 * Takes the parameters through the option scan to the batch run and turns every outcome handled
 * here into an exit code. RunHeadless only prepares a host on the error stream and passes on to
 * RunBatch, which works with any host. Messages go through the host, and `out` receives just the
 * help texts.
 */
#include "app/headless_run.h"

#include <exception>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/headless_host.h"
#include "app/help_texts.h"
#include "quellon/version.h"

namespace quellon {

int RunHeadless(const std::vector<std::string>& params, const Regional& regional, std::FILE* out,
                std::FILE* err, const FigureWriter& writeFigure,
                const PlanFigureWriter& writePlanFigure,
                const ComparisonFigureWriter& writeComparisonFigure) {
  // The host takes the plan and comparison writers, whereas writeFigure travels as an argument
  // down to the analysis.
  HeadlessHost host(err);
  host.SetPlanFigureWriter(writePlanFigure);
  host.SetComparisonFigureWriter(writeComparisonFigure);
  return RunBatch(params, regional, host, out, writeFigure);
}

int RunBatch(const std::vector<std::string>& params, const Regional& regional, BatchHost& host,
             std::FILE* out, const FigureWriter& writeFigure,
             std::optional<AnalysisResult>* result) {
  // Emptied before anything can fail, so a rejected command line does not leave the result of a
  // previous run.
  if (result != nullptr) result->reset();
  CommandLineState cl;
  ScanCommandLine(
      params, regional, cl, [&](std::string_view text) { host.ShowMessage(text); },
      [&](const std::string& name) { return host.FileExists(name); });
  for (const std::string& notice : cl.Notices) host.ShowMessage(notice);
  if (!cl.CommandLineMode) {
    // No window to open: the message (already shown for one parameter), the command-line
    // help and a short usage.
    if (params.empty()) host.ShowMessage(IllegalParamsMessage);
    std::fwrite(CommandLineHelpText().data(), 1, CommandLineHelpText().size(), out);
    std::fputc('\n', out);
    std::fwrite(UsageText().data(), 1, UsageText().size(), out);
    std::fflush(out);
    return 2;
  }
  try {
    std::optional<AnalysisResult> analysed = RunFromCommandLine(cl, regional, host, writeFigure);
    // Reached only when the run returns normally; an exception leaves the result empty.
    if (result != nullptr) *result = std::move(analysed);
  } catch (const ProcessExit& e) {
    return e.exitCode;
  } catch (const std::exception& e) {
    host.ShowMessage(MessageFor(e, cl.InputFileName));
    return 2;
  }
  return 0;
}

int PrintInformation(std::string_view request, std::FILE* out) {
  if (request == "--version") {
    std::fprintf(out, "quellon %s\n", QUELLON_VERSION_STRING);
  } else {
    std::fwrite(UsageText().data(), 1, UsageText().size(), out);
  }
  // Output is buffered, so a full disk may show only at the flush; ferror adds failures of earlier
  // writes. Either gives 2.
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
}

}  // namespace quellon
