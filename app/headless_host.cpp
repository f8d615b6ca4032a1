/*
 * Carries out the batch host's work without a screen: messages go to one stream, files pass
 * through the text-file helpers, and a plan's computation runs with Ctrl-C turned into a polite
 * request to stop. Figures go to a writer if one was set, else to the base class.
 */
#include "app/headless_host.h"

#include <csignal>
#include <cstdio>

#include "app/text_file.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace quellon {

namespace {

// A signal handler receives no context pointer, hence a global, and volatile sig_atomic_t is a
// type it may write safely.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
  g_interrupted = 1;
}

}  // namespace

void HeadlessHost::ExecutePlanWork(const std::function<void(const Settings&)>& work,
                                   const Settings& given) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // No terminal to stop it from here: the host's own runner (the page's reports progress).
  ExecuteWork(work, given);
#else
  // Cleared first, so that a Ctrl-C during an earlier computation does not stop this one.
  g_interrupted = 0;
  struct sigaction action {
  }, before{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &before);
  const bool terminal = ::isatty(::fileno(messages_)) != 0;
  int shown = -1;
  Settings settings = given;
  // Captures locals by reference, so work must not keep these settings after it returns; the
  // caller's own callback is copied and still called.
  settings.progress = [&, inner = given.progress](long long done, long long total) {
    if (terminal && total > 0) {
      // Integer division: 1 of 3 gives 33. A line is rewritten only when this number changes,
      // however often progress is reported.
      const int percent = static_cast<int>(done * 100 / total);
      if (percent != shown) {
        shown = percent;
        std::fprintf(messages_, "\r%lld of %lld (%d %%)%s", done, total, percent,
                     done >= total ? "\n" : "");
        std::fflush(messages_);
      }
    }
    if (inner && !inner(done, total)) return false;
    // False asks the computation to stop, so a Ctrl-C takes effect at the next progress report.
    return g_interrupted == 0;
  };
  work(settings);
  ::sigaction(SIGINT, &before, nullptr);
  // A run stopped at, say, 40 % leaves the cursor on the progress line; this ends it before the
  // next message.
  if (terminal && shown >= 0 && shown < 100) std::fputc('\n', messages_);
#endif
}

void HeadlessHost::WritePlanFigure(const PlanResult& plan, const PlanReportOptions& report,
                                   const std::string& fileName, const FigureOptions& options) {
  if (!planFigure_) {
    BatchHost::WritePlanFigure(plan, report, fileName, options);
    return;
  }
  planFigure_(plan, report, fileName, options);
}

void HeadlessHost::ShowMessage(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), messages_);
  std::fputc('\n', messages_);
  std::fflush(messages_);
}

bool HeadlessHost::AskWarning(std::string_view text) {
  ShowMessage(text);
  return false;  // no operator: the run goes on without the explanation
}

// ProcessExit does not derive from std::exception, so handlers for ordinary errors let it pass and
// RunBatch can return its code.
void HeadlessHost::EndProcess(int exitCode) {
  throw ProcessExit{exitCode};
}

void HeadlessHost::LoadDataFile(const std::string& fileName) {
  SetDataBytes(ReadDataFileBytes(fileName));
}

void HeadlessHost::SaveResultsFile(const std::string& fileName) {
  SaveFileBytes(fileName, results_.FileBytes());
}

void HeadlessHost::WriteComparisonFigure(const Comparison& comparison, const ReportOptions& report,
                                         const std::string& fileName,
                                         const FigureOptions& options) {
  if (!comparisonFigure_) {
    BatchHost::WriteComparisonFigure(comparison, report, fileName, options);
    return;
  }
  comparisonFigure_(comparison, report, fileName, options);
}

}  // namespace quellon
