// The race model test of one participant: the largest distance D by which the redundant-
// targets CDF exceeds the empirical race-model bound, calibrated by a bootstrap at the
// bound itself (the least favourable race model), and the positive area between them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// The statistic of one participant's samples (X and Y shifted by their SOAs), over the
// distinct values u of X' u Y' u Z with the counts cX, cY, cZ at or below u, nn = nX nY and
// W(u) = min(nn, nY cX(u) + nX cY(u)):
//   dint = max(0, max over u of nn cZ(u) - nZ W(u))       (D = dint / (nn nZ))
//   area = sum over u_k < u_K of max(0, nn cZ(u_k) - nZ W(u_k)) (u_{k+1} - u_k)
// and the smallest u where max(0, ...) reaches dint, with cZ and W there.
struct SingleStatistic {
  std::int64_t dint = 0;
  double area = 0.0;
  double t = 0.0;
  std::int64_t cz = 0, w = 0;
};

// The samples sorted ascending, none empty.
SingleStatistic SingleStatisticOf(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& z);

// Why a participant's samples cannot be tested (fewer than MinSingleTrials in a condition,
// too many trials for the exact counts, an empty sample); nothing when they can.
std::optional<std::string> SingleTestRefusal(std::size_t nX, std::size_t nY, std::size_t nXY);

// The test of shifted X', Y' and Z (any order; D's p counts D* >= D, the area's
// area* >= area - 1e-7, each as (1 + count) / (resamples + 1)) with `resamples` bootstrap samples
// from the SplitMix64 stream of `seed`: each resample draws nX values of X', then nY of Y' (with
// replacement, as below(n) = ((next >> 32) n) >> 32 indexes the sorted sample), then nZ
// values of the bound (r = below(nn), the smallest p of X' u Y' with W(p) > r). `keepGoing`,
// when set, is asked now and then and stops the test when it returns false (nothing then).
std::optional<SingleSubjectResult> RunSingleTest(std::vector<double> x, std::vector<double> y,
                                                 std::vector<double> z, int resamples,
                                                 std::uint64_t seed,
                                                 const std::function<bool()>& keepGoing = nullptr);

class AnalysisLog;
struct AnalysisWork;
struct Distribution;

// A tabulated sample's values, each plus the shift.
std::vector<double> ShiftedSample(const Distribution& dist, double shift);

// Subject s of the run, from the samples just tabulated, into state.Single; progress and
// cancel through the log (a subject's resamples at a time). False when cancelled.
bool ComputeSubjectSingle(AnalysisWork& state, AnalysisLog& log, int s);

}  // namespace quellon
