// Family-wise error control over the percentile points: a permutation test of the largest t,
// flipping the signs of each subject's Bound - Z differences.
#pragma once

#include <array>
#include <cstdint>

#include "engine/limits.h"

namespace quellon {

class Host;
struct RunState;

struct PermutationSettings {
  int Permutations = 10000;  // K: at most this many sign vectors
  double Low = 0.0;          // tested points: Low <= PercentilePoint(i) <= High
  double High = 1.0;
  std::uint64_t Seed = 1;
};

struct PermutationResult {
  bool Ran = false;
  bool Exact = false;            // all 2^n sign vectors
  std::int64_t SignVectors = 0;  // how many were used
  PermutationSettings Settings;
  std::array<bool, MaxPctiles + 1> Tested{};
  std::array<double, MaxPctiles + 1> T{};  // observed t of each tested point
  std::array<double, MaxPctiles + 1> P{};  // adjusted p of each tested point
  double OverallP = 1.0;                   // the smallest adjusted p
};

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
