#include "app/analysis_route.h"

#include <algorithm>

#include "app/text_numbers.h"
#include "quellon/data_line_reader.h"
#include "quellon/limits.h"
#include "quellon/report.h"

namespace quellon {

namespace {

AnalysisResult Failed(std::string cause, std::string help) {
  AnalysisResult result;
  result.failureCause = std::move(cause);
  result.failureHelp = std::move(help);
  return result;
}

// The analysis's messages through the shell, in order: a percentile that cannot be
// estimated with the question about the explanation (or not at all without warnings),
// every other message as it is.
void ShowMessages(RunHost& shell, const std::vector<Message>& messages, bool showWarnings) {
  for (const Message& message : messages) {
    if (message.code == MessageCode::PercentileNotEstimated ||
        message.code == MessageCode::BoundNotEstimated) {
      if (showWarnings &&
          shell.AskAbout(message, message.text + ".  Would you like more explanation?"))
        shell.ShowPercentilesError();
    } else {
      shell.Report(message);
    }
  }
}

}  // namespace

AnalysisResult AnalyzeAndReport(RunHost& shell, const RouteRequest& request) {
  shell.ClearResults();
  Settings settings = request.settings;
  // A negative count has no points, as 0 has: the report's tables have no rows.
  settings.percentiles = std::max(0, TextToInt(shell.NPctilesText()));
  settings.decimalSeparator = request.regional.decimalSeparator;
  settings.allowNegativeRts = true;
  const int lines =
      request.study ? 3 * static_cast<int>(request.study->subjects.size()) : shell.DataLineCount();
  const int subjects = lines / 3;
  if (subjects > MaxSubjects) {
    shell.Report({MessageCode::TooManySubjects, -1, "", -1,
                  "Sorry, this version can only handle a maximum of " +
                      std::to_string(MaxSubjects) + " subjects. " + std::to_string(subjects) +
                      " is too many!"});
    shell.EndProcess(1);
  }
  if (subjects >= 1 && lines > 3 * subjects) {
    shell.Report(
        {MessageCode::LinesNotMultipleOfThree, -1, "", -1,
         "Warning: Number of data lines is not a multiple of 3. Ignoring extra line(s) at end."});
  }
  if (settings.percentiles > MaxPctiles) {
    shell.Report({MessageCode::TooManyPercentiles, -1, "", -1,
                  "Sorry, this version can only handle a maximum of " + std::to_string(MaxPctiles) +
                      " percentiles. " + std::to_string(settings.percentiles) + " is too many!"});
    return Failed(std::to_string(settings.percentiles) + " percentiles are more than the " +
                      std::to_string(MaxPctiles) + " this version can handle",
                  "fewer percentiles (-pcts " + std::to_string(MaxPctiles) + ")");
  }
  if (request.soasFromTexts) {
    settings.soaX = TextToReal(shell.SOA1Text(), request.regional);
    settings.soaY = TextToReal(shell.SOA2Text(), request.regional);
  }
  if (subjects == 0) {
    shell.Report(
        {MessageCode::NotEnoughLines, -1, "", -1, "There are not enough data lines to analyze!"});
    return Failed("the data have " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                      ", fewer than the three of one subject",
                  "three data lines per subject: the RTs of X, of Y and of XY");
  }

  // The data lines are read subject by subject as the analysis comes to them: a line that
  // cannot be read stops it where the subject loop meets it, after an earlier subject's
  // messages, and the data are never held whole.
  DataLineSource source(
      subjects,
      [&shell](int index, std::string& scratch) { return shell.DataLineView(index, scratch); },
      request.regional, request.labels);
  const Study* study = request.study;
  AnalysisResult result = shell.ExecuteAnalysis(
      [&](const Settings& s) { return study ? Analyze(*study, s) : Analyze(source, s); }, settings);
  ShowMessages(shell, result.messages, request.showWarnings);
  // An RT that the tables cannot hold ends the run at once, as the tables were made for.
  if (!result.messages.empty() && result.messages.back().code == MessageCode::RtBeyondTables)
    shell.EndProcess(1);
  if (result.ok)
    WriteReport(result, ReportOptions{request.dataFileName, request.regional.decimalSeparator},
                shell);
  return result;
}

void WriteReport(const AnalysisResult& result, const ReportOptions& options, RunHost& shell) {
  shell.ClearResults();
  shell.AppendResults(ReportLines(result, options));
  shell.ResultsCaretToStart();
}

std::string AnalysisFailedText(const AnalysisResult& result) {
  std::string text = "The analysis failed";
  if (!result.failureCause.empty()) text += ": " + result.failureCause;
  if (!result.failureHelp.empty()) text += "; " + result.failureHelp;
  return text + ".";
}

}  // namespace quellon
