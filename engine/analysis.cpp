#include "quellon/analysis.h"

#include <memory>
#include <string_view>

#include "engine/analysis_result.h"
#include "engine/analysis_run.h"
#include "engine/host.h"
#include "engine/run_state.h"

namespace quellon {

namespace {

// Thrown where the program would end the process: a sample that the 1-ms tables cannot hold.
struct Stopped {};

// The analysis's window to the world when it runs as a library: messages are collected in
// order, questions are answered No, progress goes to the settings' callback.
class LibraryHost : public Host {
 public:
  LibraryHost(const Settings& settings, std::vector<std::string>& messages)
      : settings_(settings), messages_(messages) {}
  int DataLineCount() const override { return 0; }
  std::string DataLine(int) const override { return {}; }
  std::string NPctilesText() const override { return {}; }
  std::string SOA1Text() const override { return {}; }
  std::string SOA2Text() const override { return {}; }
  void ClearResults() override {}
  void AppendResult(std::string_view) override {}
  void ResultsCaretToStart() override {}
  void ShowMessage(std::string_view text) override { messages_.emplace_back(text); }
  bool AskWarning(std::string_view text) override {
    // The program's question after the warning is not part of the message.
    constexpr std::string_view question = ".  Would you like more explanation?";
    if (text.ends_with(question)) text.remove_suffix(question.size());
    messages_.emplace_back(text);
    return false;
  }
  void ShowPercentilesError() override {}
  [[noreturn]] void EndProcess(int) override { throw Stopped{}; }
  void Progress(long long done, long long total) override {
    if (settings_.progress && !settings_.progress(done, total)) cancelled_ = true;
  }
  bool Cancelled() const override { return cancelled_; }

 private:
  const Settings& settings_;
  std::vector<std::string>& messages_;
  bool cancelled_ = false;
};

}  // namespace

AnalysisResult Analyze(const Study& study, const Settings& settings) {
  AnalysisResult result;
  // The run's tables: about 3.5 MB, so on the heap, one per call.
  auto state = std::make_unique<RunState>();
  RunState& run = *state;
  run.NPctiles = settings.percentiles;
  run.SOAX = settings.soaX;
  run.SOAY = settings.soaY;
  run.ShowWarnings = true;
  run.CommandLineMode = true;
  run.GriceWanted = settings.grice;
  run.CapacityWanted = settings.capacity;
  run.CapacityAndDesign = settings.andDesign;
  run.VerticalWanted = settings.vertical.has_value();
  if (settings.vertical) run.Vertical.Settings = *settings.vertical;
  run.Separators.DecimalSeparator = settings.decimalSeparator;
  run.DataFileName = settings.dataFileName;
  run.NSubjects = static_cast<int>(study.subjects.size());
  bool labelled = false;
  for (const StudySubject& subject : study.subjects) labelled |= !subject.label.empty();
  if (labelled)
    for (const StudySubject& subject : study.subjects) run.SubjectLabels.push_back(subject.label);
  LibraryHost host(settings, result.messages);

  auto fail = [&](std::string cause, std::string help) {
    result.ok = false;
    result.failureCause = std::move(cause);
    result.failureHelp = std::move(help);
    return result;
  };
  if (run.NSubjects == 0)
    return fail("the study has no subjects", "three samples per subject: X, Y and XY");
  if (run.NPctiles < 0) return fail("a negative number of percentiles", "1 or more percentiles");

  run.SizeResultTables();
  // The program's own subject loop, with the study as the source of the samples.
  try {
    ComputeAllSubjects(run, host, &study);
  } catch (const Stopped&) {
    // Only an RT beyond the tables ends the program's run; here it is a failure.
    return fail(run.FailureCause, run.FailureHelp);
  }
  if (run.ErrorCode != ErrNone) return fail(run.FailureCause, run.FailureHelp);
  ComputeResults(run, host, settings.permutation ? &*settings.permutation : nullptr);

  std::vector<std::string> messages = std::move(result.messages);
  result = ResultOf(run, settings.dataFileName, run.SubjectLabels);
  result.messages = std::move(messages);
  result.ok = true;
  return result;
}

const char* Version() {
  return QUELLON_LIBRARY_VERSION;
}

}  // namespace quellon
