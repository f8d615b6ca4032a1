// White-box helpers for the tests of the engine's steps: a working table of the tests' own,
// and the steps over it with a scripted shell's progress, cancel and message list.
#pragma once

#include <memory>
#include <string>

#include "core/analysis_log.h"
#include "core/analysis_steps.h"
#include "core/analysis_work.h"
#include "fake_host.h"
#include "quellon/report.h"

namespace quellon::testing {

// The work is large; tests keep it on the heap.
inline std::unique_ptr<AnalysisWork> NewRunState() {
  return std::make_unique<AnalysisWork>();
}

// A log for the engine's steps with the shell's progress.
inline AnalysisLog LogOf(FakeHost& host) {
  return AnalysisLog(host.Progress());
}

// The log's messages shown as the route shows them (every message as its text).
inline void Show(FakeHost& host, const AnalysisLog& log) {
  for (const Message& message : log.messages) host.messages.push_back(message.text);
}

// The statistics over the work's subjects (which the test filled) and its result; the
// messages go to the shell.
inline AnalysisResult Finish(AnalysisWork& work, FakeHost& host,
                             const PermutationSettings* permutation = nullptr) {
  AnalysisLog log = LogOf(host);
  AnalysisResult result = FinishAnalysis(work, log, permutation);
  Show(host, log);
  return result;
}

// The report's presentation as the work's shell would choose it: its decimal separator, and
// the data file's name in the header.
inline ReportOptions OptionsOf(const AnalysisWork& work, std::string dataFileName = {}) {
  return ReportOptions{std::move(dataFileName), work.DecimalPoint};
}

}  // namespace quellon::testing
