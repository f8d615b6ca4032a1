// The area between the redundant-targets CDF and the empirical race-model bound, per
// subject, with an exact bootstrap correction of the bound's bias, and its test across
// subjects (one-sided t and a sign-flip test).
#pragma once

#include <cstdint>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// One subject's areas in ms over the distinct values u_1 < ... < u_K of X' u Y' u Z, with
// d_k = cZ(u_k)/nZ - W(u_k)/nn:
//   a = sum_{k<K} d_k (u_{k+1} - u_k) (> 0: XY faster than the bound), aPlus and aMinus the
//   sums of the positive and negative parts (a = aPlus - aMinus);
//   delta = sum_{k<K} (W(u_k)/nn - E*_k)(u_{k+1} - u_k) >= 0, E*_k the bound's expectation
//   when X' and Y' are resampled (binomial counts), aBc = a - delta;
//   meanBound = sum_k u_k (W(u_k) - W(u_{k-1}))/nn, the bound's mean; meanXY the XY mean.
// Of samples sorted ascending (X and Y shifted), none empty.
AreaSubjectResult ViolationArea(const std::vector<double>& x, const std::vector<double>& y,
                                const std::vector<double>& z);

// E* at one u: the mean of min(nn, a nY + b nX)/nn over a ~ Bin(nX, cX/nX) and
// b ~ Bin(nY, cY/nY); W/nn itself unless both counts are strictly inside.
double BootstrapBound(std::int64_t cX, std::int64_t nX, std::int64_t cY, std::int64_t nY);

// The group test of one statistic over subjects: t = mean / (sd / sqrt n) (n - 1 df), its
// one-sided p (upper tail), and the sign-flip p: all 2^n sign vectors when that is not more
// than `permutations`, otherwise the observed signs and permutations - 1 vectors of the
// SplitMix64 stream of `seed` (as the percentile points' permutation test draws them),
// counting t(e) >= t - 1e-12.
struct SignFlipTest {
  double mean = 0.0, t = 0.0, pT = 1.0, pSignFlip = 1.0;
  bool exact = false;
  std::int64_t signVectors = 0;
};
SignFlipTest OneSidedSignFlipTest(const std::vector<double>& values, std::int64_t permutations,
                                  std::uint64_t seed);

class AnalysisLog;
struct AnalysisWork;

// Subject s of the run, from the samples just tabulated, into state.Area.
void ComputeSubjectArea(AnalysisWork& state, int s);

// The group tests of A and A_bc over the subjects computed.
void FinishAreaTest(AnalysisWork& state);

}  // namespace quellon
