#include "core/many_runs.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "quellon/many_studies.h"

namespace quellon {

// Runs body(k) for k = 0 .. count - 1 on `threads` threads, each k once.
void ForEachStudy(std::size_t count, int threads, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) body(k);
  };
  const int workers =
      std::clamp<int>(threads, 1, static_cast<int>(std::max<std::size_t>(count, 1)));
  std::vector<std::thread> pool;
  for (int t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
}

// The settings of the study with this index: its seeds, and a progress that only asks
// whether the call goes on.
Settings SettingsOfStudy(const Settings& settings, std::uint64_t index, ManyProgress& many) {
  Settings own = settings;
  own.threads = 1;  // the studies share the threads
  own.progress = nullptr;
  if (settings.progress) own.progress = [&many](long long, long long) { return many.KeepGoing(); };
  if (settings.permutation) own.permutation->seed = StudySeed(settings.permutation->seed, index);
  if (settings.vertical) own.vertical->seed = StudySeed(settings.vertical->seed, index);
  if (settings.calibrated) own.calibrated->seed = StudySeed(settings.calibrated->seed, index);
  if (settings.single) own.single->seed = StudySeed(settings.single->seed, index);
  if (settings.area) own.area->seed = StudySeed(settings.area->seed, index);
  return own;
}

// Study k of a call, unless the call was cancelled before or while it ran: a study whose
// tests were stopped midway is no result.
AnalysisResult StudyResult(const std::function<AnalysisResult()>& analyse, ManyProgress& many) {
  AnalysisResult result;
  if (many.Cancelled()) {
    result.failureCause = "The analysis was cancelled before this study.";
    return result;
  }
  result = analyse();
  if (many.Cancelled()) {
    result = AnalysisResult{};
    result.failureCause = "The analysis was cancelled during this study.";
    return result;
  }
  many.StudyDone();
  return result;
}

}  // namespace quellon
