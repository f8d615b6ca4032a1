// The calibrated test: the maximum-t test of the percentile points on race-model bounds
// corrected for their small-sample bias, with its critical values from studies resampled at
// the least favourable race model. With few trials the estimated Bound - Z leans toward a
// violation even when XY lies exactly on the bound (most at the slow points, whose XY
// percentiles come from a sample's few slowest RTs), and the sign-flip test, which takes the
// differences as centred on 0, then rejects a true race model too often.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

class AnalysisLog;
struct AnalysisWork;
struct Distribution;

// A resample draws the samples again until every tested point can be estimated from them;
// this many draws in a row that cannot leave the subject uncalibrated.
inline constexpr int MaxCalibrationDraws = 1000;

// The stream of subject s's resamples (s from 1): apart from the sign vectors of the seed.
std::uint64_t CalibrationSeed(std::uint64_t seed, int s);

// One subject's Bound - Z on `resamples` resamples drawn at the empirical bound of
// X' = X + sX and Y' = Y + sY (the SOAs rounded as the bound rounds them), at the points
// (probabilities), each estimated as the analysis estimates it: `d` holds resample b's value
// at point k as d[b * points + k]. Each resample draws nX values of X, then nY of Y (with
// replacement), then nXY values of the bound, from the SplitMix64 stream of `seed`, into the
// three scratch distributions. `failedPoint` names the point that MaxCalibrationDraws draws
// in a row could not estimate (d is then empty); `keepGoing(done)` is asked now and then and
// stops the resampling when it returns false (`cancelled`). With `threads` above 1, runs of
// the resamples go to threads of their own (scratch records of their own), the same
// differences whatever their number.
struct ResampledDifferences {
  std::vector<double> d;
  int failedPoint = -1;
  bool cancelled = false;
};
ResampledDifferences ResampleAtTheBound(const std::vector<double>& x, const std::vector<double>& y,
                                        std::size_t nXY, double soaX, double soaY,
                                        const std::vector<double>& points, int resamples,
                                        std::uint64_t seed, std::array<Distribution, 3>& scratch,
                                        const std::function<bool(int)>& keepGoing = nullptr,
                                        int threads = 1);

// Before the first subject: the points, and the tables of the resampled studies' sums.
void StartCalibratedTest(AnalysisWork& state);

// Subject s of the run (from 1), its samples tabulated and its percentiles estimated: its
// resamples, its bias and its share of the resampled studies' sums. Progress and cancel
// through the log; a subject that cannot be calibrated, or a cancel, ends the test with a
// message.
void ComputeSubjectCalibration(AnalysisWork& state, AnalysisLog& log, int s);

// After the last subject: the corrected t of each tested point and its family-wise p.
void FinishCalibratedTest(AnalysisWork& state, AnalysisLog& log);

}  // namespace quellon
