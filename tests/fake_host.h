// A scripted shell for driving the analysis route in tests: data and settings set by the test,
// every message and question recorded, answers to questions taken from a script.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/analysis_route.h"
#include "app/run_host.h"

namespace quellon::testing {

struct Ended {
  int exitCode;
};

class FakeHost : public RunHost {
 public:
  std::vector<std::string> data;
  std::string nPctiles = "10", soa1 = "0", soa2 = "0";
  std::vector<std::string> results;
  bool resultsCleared = false;
  bool caretAtStart = false;
  std::vector<std::string> messages;  // plain messages and questions, in order
  std::deque<bool> answers;           // answers to warning questions; No when exhausted
  int percentilesErrorShown = 0;
  bool cancel = false;  // what the progress callback answers: cancel when true
  long long progressCalls = 0;
  mutable int lastLineRead = -1;  // the last data line read, from 0

  int DataLineCount() const override { return static_cast<int>(data.size()); }
  std::string DataLine(int index) const override {
    lastLineRead = std::max(lastLineRead, index);
    return data.at(index);
  }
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
  void ExecuteWork(const std::function<void(const Settings&)>& work,
                   const Settings& settings) override {
    Settings counted = settings;
    counted.progress = Progress();
    work(counted);
  }

  // The progress callback: counts the calls and answers `cancel`.
  std::function<bool(long long, long long)> Progress() {
    return [this](long long, long long) {
      ++progressCalls;
      return !cancel;
    };
  }
};

}  // namespace quellon::testing
