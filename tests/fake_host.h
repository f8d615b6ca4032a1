// A scripted host for driving the analysis in tests: data and settings set by the test,
// every message and question recorded, answers to questions taken from a script.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/run_state.h"

namespace quellon::testing {

struct Ended {
  int exitCode;
};

class FakeHost : public Host {
 public:
  std::vector<std::string> data;
  std::string nPctiles = "10", soa1 = "0", soa2 = "0";
  std::vector<std::string> results;
  bool resultsCleared = false;
  bool caretAtStart = false;
  std::vector<std::string> messages;  // plain messages and questions, in order
  std::deque<bool> answers;           // answers to warning questions; No when exhausted
  int percentilesErrorShown = 0;
  bool cancel = false;  // what Cancelled answers
  long long progressCalls = 0;

  int DataLineCount() const override { return static_cast<int>(data.size()); }
  std::string DataLine(int index) const override { return data.at(index); }
  std::string NPctilesText() const override { return nPctiles; }
  std::string SOA1Text() const override { return soa1; }
  std::string SOA2Text() const override { return soa2; }
  void ClearResults() override {
    results.clear();
    resultsCleared = true;
  }
  void AppendResult(std::string_view line) override { results.emplace_back(line); }
  void ResultsCaretToStart() override { caretAtStart = true; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  bool AskWarning(std::string_view text) override {
    messages.emplace_back(text);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowPercentilesError() override { ++percentilesErrorShown; }
  [[noreturn]] void EndProcess(int exitCode) override { throw Ended{exitCode}; }
  void Progress(long long, long long) override { ++progressCalls; }
  bool Cancelled() const override { return cancel; }
};

// The run state is large; tests keep it on the heap.
inline std::unique_ptr<RunState> NewRunState() {
  return std::make_unique<RunState>();
}

}  // namespace quellon::testing
