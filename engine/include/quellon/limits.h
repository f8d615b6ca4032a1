/// \file
/// Fixed capacities of one analysis run.
#pragma once

namespace quellon {

constexpr int MaxSubjects = 500;  ///< rows of SubjectResults
constexpr int MaxPctiles = 100;   ///< percentile points per run
constexpr int MaxRT = 30000;      ///< values per data line, and last millisecond of the CDF tables
/// The vertical test's time points per subject, and the sign vectors of a permutation test.
constexpr unsigned MaxVerticalPoints = 1000;
constexpr int MaxPermutations = 1000000000;
/// The fewest trials per condition with which the single-participant test holds its error
/// rate at the least favourable race model (measured by bench/single_few_trials: with fewer,
/// its area's p rejects a true race model up to four times as often as .05).
constexpr int MinSingleTrials = 20;
/// The most SOAs an SOA column may hold (one analysis each): more means another column.
constexpr int MaxSoas = 20;

}  // namespace quellon
