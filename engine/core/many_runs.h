// Running many studies: on threads, with one progress over all of them, each with the seeds
// of its index. AnalyzeMany, AnalyzeSimulated and the study planner run their studies so.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "quellon/analysis.h"

namespace quellon {

// Runs body(k) for k = 0 .. count - 1 on `threads` threads, each k once.
void ForEachStudy(std::size_t count, int threads, const std::function<void(std::size_t)>& body);

// The caller's progress over the studies of one call: it hears (studies done, studies) after
// each study and, while studies run, every 50 ms at most, from one thread at a time. Once it
// returns false every running study stops at its next step, and none begins.
class ManyProgress {
 public:
  ManyProgress(const std::function<bool(long long, long long)>& progress, std::size_t total)
      : progress_(progress), total_(static_cast<long long>(total)) {}
  bool Cancelled() const { return cancelled_; }
  void StudyDone() {
    if (!progress_) return;
    const std::lock_guard<std::mutex> hold(lock_);
    ++done_;
    Ask();
  }
  // A running study's progress: asks the caller now and then.
  bool KeepGoing() {
    if (!progress_ || cancelled_) return !cancelled_;
    const std::lock_guard<std::mutex> hold(lock_);
    if (std::chrono::steady_clock::now() - asked_ >= std::chrono::milliseconds(50)) Ask();
    return !cancelled_;
  }

 private:
  void Ask() {
    asked_ = std::chrono::steady_clock::now();
    if (!progress_(done_, total_)) cancelled_ = true;
  }
  const std::function<bool(long long, long long)>& progress_;
  long long total_;
  long long done_ = 0;
  std::mutex lock_;
  std::chrono::steady_clock::time_point asked_ = std::chrono::steady_clock::now();
  std::atomic<bool> cancelled_{false};
};

// The settings of the study with this index: its seeds, and a progress that only asks
// whether the call goes on.
Settings SettingsOfStudy(const Settings& settings, std::uint64_t index, ManyProgress& many);

// Study k of a call, unless the call was cancelled before or while it ran: a study whose
// tests were stopped midway is no result.
AnalysisResult StudyResult(const std::function<AnalysisResult()>& analyse, ManyProgress& many);

}  // namespace quellon
