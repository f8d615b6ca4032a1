// Family-wise error control over the percentile points: a permutation test of the largest t,
// flipping the signs of each subject's Bound - Z differences.
#pragma once

#include <cstdint>
#include <vector>

#include "quellon/analysis.h"

#include "engine/limits.h"

namespace quellon {

class Host;
struct RunState;

// The next output of SplitMix64 for the state, which it advances.
std::uint64_t SplitMix64(std::uint64_t& state);

// Runs the test on the run's SubjectResults into state.Permutation. With fewer than 2
// subjects or no tested point it shows the message and does not run. The host hears of the
// progress now and then.
void RunPermutationTest(RunState& state, Host& host, const PermutationSettings& settings);

inline constexpr const char* PermutationCancelledMessage =
    "The permutation test was cancelled; the report has no permutation test section.";

inline constexpr const char* PermutationNeedsMessage =
    "The permutation test needs at least 2 subjects and one tested percentile.";

}  // namespace quellon
