/*
 * Analyzes a list of studies on several threads, which draw indices from one shared counter until
 * none is left. Seeds and result slots depend on a study's position alone, not on which thread
 * takes it.
 */
#include "quellon/many_studies.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace quellon {

std::uint64_t StudySeed(std::uint64_t seed, std::uint64_t index) {
  // SplitMix64's finalizer of a state that differs in every bit pattern of (seed, index).
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::vector<AnalysisResult> AnalyzeMany(const std::vector<Study>& studies, const Settings& settings,
                                        int threads, std::uint64_t firstIndex) {
  // Sized up front, so each worker writes its own element without a lock.
  std::vector<AnalysisResult> results(studies.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> cancelled{false};
  std::mutex progressLock;
  std::size_t done = 0;
  auto work = [&] {
    // Each study's own settings: its seeds, and no progress of its own (the callback hears
    // of whole studies).
    Settings own = settings;
    own.progress = nullptr;
    for (std::size_t k = next++; k < studies.size(); k = next++) {
      // Cancelling doesn't end the loop: the remaining indices are still drawn, so each unstarted
      // study gets its failureCause.
      if (cancelled) {
        results[k].failureCause = "The analysis was cancelled before this study.";
        continue;
      }
      // Counting from firstIndex keeps seeds equal across batches: k = 3 with firstIndex 100 seeds
      // as study 103.
      if (settings.permutation)
        own.permutation->seed = StudySeed(settings.permutation->seed, firstIndex + k);
      if (settings.vertical)
        own.vertical->seed = StudySeed(settings.vertical->seed, firstIndex + k);
      results[k] = Analyze(studies[k], own);
      if (settings.progress) {
        // Calls to the callback never overlap, and its count rises by one each time.
        const std::lock_guard<std::mutex> hold(progressLock);
        ++done;
        if (!settings.progress(static_cast<long long>(done),
                               static_cast<long long>(studies.size())))
          cancelled = true;
      }
    }
  };
  // The inner max keeps clamp's upper bound at 1 for an empty list; 8 threads for 3 studies give
  // 3.
  const int count =
      std::clamp<int>(threads, 1, static_cast<int>(std::max<std::size_t>(studies.size(), 1)));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is a worker too.
  for (int t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  return results;
}

}  // namespace quellon
