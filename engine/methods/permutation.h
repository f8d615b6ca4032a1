// Family-wise error control over the percentile points: a permutation test of the largest t,
// flipping the signs of each subject's Bound - Z differences.
#pragma once

#include <cstdint>
#include <vector>

#include "quellon/analysis.h"

#include "quellon/limits.h"

namespace quellon {

class AnalysisLog;
struct AnalysisWork;

// The next output of SplitMix64 for the state, which it advances.
std::uint64_t SplitMix64(std::uint64_t& state);

// The maximum-t sign-flip test over points: d[k][s] is subject s's difference at point k.
// The t of each point (mean over sd / sqrt n, in double precision with sums in subject
// order; 1000 times the mean without spread); the null distribution flips the sign of each
// subject's whole row: all 2^n sign vectors when that is not more than `permutations`,
// otherwise that many, the observed signs first and then SplitMix64 vectors from `seed`; the
// family-wise p of a point is the share of vectors whose largest t reaches its t. The log
// hears of the progress, and its callback may cancel.
struct MaxTTest {
  bool exact = false;
  bool cancelled = false;
  std::int64_t signVectors = 0;
  std::vector<double> t, p;  // per point
};
// The t over n subjects of differences with this sum and sum of squares (mean over sd /
// sqrt n; 1000 times the mean without spread), in double precision.
double TFromSums(double sum, double sumSquares, int n);
// The t of one point's differences with their observed signs, as RunMaxTTest forms it.
double MaxTPointT(const std::vector<double>& d);
MaxTTest RunMaxTTest(const std::vector<std::vector<double>>& d, std::int64_t permutations,
                     std::uint64_t seed, AnalysisLog& log);

// Runs the test on the run's SubjectResults into state.Permutation. With fewer than 2
// subjects or no tested point it shows the message and does not run. The log hears of
// the progress now and then.
void RunPermutationTest(AnalysisWork& state, AnalysisLog& log, const PermutationSettings& settings);

inline constexpr const char* PermutationCancelledMessage =
    "The permutation test was cancelled; the report has no permutation test section.";

inline constexpr const char* PermutationNeedsMessage =
    "The permutation test needs at least 2 subjects and one tested percentile.";

}  // namespace quellon
