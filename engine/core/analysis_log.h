// What an analysis tells its caller while it runs: its messages, in order, and the progress
// of a long computation, which the caller may cancel.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

class AnalysisLog {
 public:
  AnalysisLog() = default;
  explicit AnalysisLog(std::function<bool(long long, long long)> progress)
      : progress_(std::move(progress)) {}

  void Report(Message message) { messages.push_back(std::move(message)); }
  // A long computation has done `done` of `total` steps; the callback's false cancels it.
  void Progress(long long done, long long total) {
    if (progress_ && !progress_(done, total)) cancelled_ = true;
  }
  // True once the callback asked to stop (checked after each Progress).
  bool Cancelled() const { return cancelled_; }

  std::vector<Message> messages;

 private:
  std::function<bool(long long, long long)> progress_;
  bool cancelled_ = false;
};

}  // namespace quellon
