// Many studies analysed in one call, for simulation studies: one Analyze per study with the
// same settings, on several threads, with a seed of its own for each study that depends only
// on the settings' seed and the study's index, never on how the work is split.
#pragma once

#include <cstdint>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// The seed of the study with this index (0, 1, 2, ... over the whole simulation) for the
// permutation and the vertical tests: SplitMix64's output mixed from the seed and the index,
// so neighbouring studies get unrelated sign vectors.
std::uint64_t StudySeed(std::uint64_t seed, std::uint64_t index);

// Analyzes each study with `settings`, the permutation test's and the vertical test's seeds
// replaced by StudySeed(their seed, firstIndex + k) for the k-th study; the results in the
// studies' order. `threads` (at least 1) work at once; the results do not depend on it, and
// studies split over several calls give the same results when each call passes the index of
// its first study. The settings' progress callback, when set, hears (studies done, studies)
// from one thread at a time; returning false leaves the studies not yet begun unanalysed (not
// ok, their failure cause saying they were cancelled).
std::vector<AnalysisResult> AnalyzeMany(const std::vector<Study>& studies, const Settings& settings,
                                        int threads = 1, std::uint64_t firstIndex = 0);

}  // namespace quellon
