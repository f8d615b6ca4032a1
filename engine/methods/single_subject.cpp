/*
 * Tests one participant's samples by walking X, Y and XY in a single sorted merge, which yields
 * the peak excess over the bound as an exact integer and the positive area as a double. The
 * bootstrap puts each resample through that same walk, so observed and resampled values compare
 * directly. ComputeSubjectSingle drives it: the refusal check comes first because the later steps
 * divide by the sample sizes, then the shifted samples are tested and the result is stored in the
 * subject's slot. One random state runs through all draws, so their order is part of the result
 * for a given seed.
 */
#include "methods/single_subject.h"

#include <algorithm>
#include <limits>

#include "core/analysis_log.h"
#include "core/analysis_work.h"
#include "core/failure_cause.h"
#include "core/percentiles.h"
#include "core/resampling.h"
#include "methods/permutation.h"
#include "quellon/limits.h"

namespace quellon {
// Each pass takes the smallest unread value u and moves all three indices past it, so ties within
// and across samples count as one step. With X' = {2, 3}, Y' = {3, 4}, Z = {1, 2}, nn is 4: u = 1
// gives 4 x 1 - 2 x 0 = 4, u = 2 gives 4 x 2 - 2 x 2 = 4, and later steps give 0. So dint = 4 at t
// = 1, and area = 4 + 4 = 8.
SingleStatistic SingleStatisticOf(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& z) {
  const auto nX = static_cast<std::int64_t>(x.size());
  const auto nY = static_cast<std::int64_t>(y.size());
  const auto nZ = static_cast<std::int64_t>(z.size());
  const std::int64_t nn = nX * nY;
  SingleStatistic s;
  std::size_t i = 0, j = 0, k = 0;
  std::int64_t previous = 0;  // nn cZ - nZ W at the previous u
  double previousU = 0.0;
  bool first = true, found = false;
  while (i < x.size() || j < y.size() || k < z.size()) {
    double u = std::numeric_limits<double>::infinity();
    if (i < x.size()) u = x[i];
    if (j < y.size()) u = std::min(u, y[j]);
    if (k < z.size()) u = std::min(u, z[k]);
    while (i < x.size() && x[i] <= u) ++i;
    while (j < y.size() && y[j] <= u) ++j;
    while (k < z.size() && z[k] <= u) ++k;
    const std::int64_t cX = static_cast<std::int64_t>(i), cY = static_cast<std::int64_t>(j),
                       cZ = static_cast<std::int64_t>(k);
    // Both CDFs over the common denominator nn; the cap is the bound's limit of 1.
    const std::int64_t w = std::min(nn, nY * cX + nX * cY);
    const std::int64_t value = nn * cZ - nZ * w;
    // The curves are flat between steps, so the previous height holds up to this u. No tail is
    // lost, since at the last u every count is full and the value is 0.
    if (!first && previous > 0) s.area += static_cast<double>(previous) * (u - previousU);
    const std::int64_t reached = std::max<std::int64_t>(0, value);
    // Strictly greater keeps the smallest u among equal peaks. `found` lets the first u in even at
    // 0, so t, cz and w describe a real step when nothing exceeds the bound.
    if (!found || reached > s.dint) {
      s.dint = reached;
      s.t = u;
      s.cz = cZ;
      s.w = w;
      found = true;
    }
    previous = value;
    previousU = u;
    first = false;
  }
  return s;
}

std::optional<std::string> SingleTestRefusal(std::size_t nX, std::size_t nY, std::size_t nXY) {
  if (nX == 0 || nY == 0 || nXY == 0) return "it needs responses in X, Y and XY";
  const std::size_t fewest = std::min({nX, nY, nXY});
  if (fewest < static_cast<std::size_t>(MinSingleTrials))
    return "it has " + std::to_string(fewest) + " trials in condition " +
           (fewest == nX   ? "X"
            : fewest == nY ? "Y"
                           : "XY") +
           ", and the test holds its error " + "rate from " + std::to_string(MinSingleTrials) +
           " trials per condition on";
  // The counts nn cZ and nZ W must stay exact in 63 bits, and below(nn) needs nn < 2^32.
  const double nn = static_cast<double>(nX) * static_cast<double>(nY);
  // Multiplied as doubles, so the check cannot itself overflow; 4.0e18 leaves room below 2^63,
  // about 9.2e18.
  if (nn >= 4294967296.0 || nn * static_cast<double>(nXY) >= 4.0e18)
    return "it has too many trials (nX nY must stay below 2^32)";
  return std::nullopt;
}

std::optional<SingleSubjectResult> RunSingleTest(std::vector<double> x, std::vector<double> y,
                                                 std::vector<double> z, int resamples,
                                                 std::uint64_t seed,
                                                 const std::function<bool()>& keepGoing) {
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  std::sort(z.begin(), z.end());
  const std::uint64_t nX = x.size(), nY = y.size(), nZ = z.size(), nn = nX * nY;
  const SingleStatistic observed = SingleStatisticOf(x, y, z);
  SingleSubjectResult test;
  test.tested = true;
  test.nX = static_cast<int>(nX);
  test.nY = static_cast<int>(nY);
  test.nXY = static_cast<int>(nZ);
  // Turns counts back into probabilities: dint = 4 with nn = 4 and nZ = 2 is D = 0.5.
  const double scale = static_cast<double>(nn) * static_cast<double>(nZ);
  test.d = static_cast<double>(observed.dint) / scale;
  test.t = observed.t;
  test.fXY = static_cast<double>(observed.cz) / static_cast<double>(nZ);
  test.bound = static_cast<double>(observed.w) / static_cast<double>(nn);
  test.aPlus = observed.area / scale;

  // The XY resamples come from this bound and not from z; z enters only through the observed
  // statistic and its size.
  const EmpiricalBound bound(x, y);
  std::uint64_t state = seed;
  std::vector<std::size_t> ix(nX), iy(nY), iz(nZ);
  std::vector<double> xs(nX), ys(nY), zs(nZ);
  std::int64_t atLeastD = 0, atLeastArea = 0;
  for (int b = 0; b < resamples; ++b) {
    // Asked before resamples 255, 511 and so on, so a run of fewer than 256 never asks.
    if (keepGoing && (b & 255) == 255 && !keepGoing()) return std::nullopt;
    for (auto& index : ix) index = Below(state, nX);
    for (auto& index : iy) index = Below(state, nY);
    for (auto& index : iz) index = bound.Index(state);
    // Sorted indices into sorted samples give the resample sorted.
    std::sort(ix.begin(), ix.end());
    std::sort(iy.begin(), iy.end());
    std::sort(iz.begin(), iz.end());
    for (std::size_t k = 0; k < nX; ++k) xs[k] = x[ix[k]];
    for (std::size_t k = 0; k < nY; ++k) ys[k] = y[iy[k]];
    for (std::size_t k = 0; k < nZ; ++k) zs[k] = bound.Support()[iz[k]];
    const SingleStatistic resampled = SingleStatisticOf(xs, ys, zs);
    // Both sides are integers on the same scale, as the resamples keep the sample sizes, so ties
    // count exactly. The area is a sum of rounded products and needs the small tolerance to keep
    // its ties.
    atLeastD += resampled.dint >= observed.dint;
    atLeastArea += resampled.area >= observed.area - 1e-7;
  }
  // The observed samples count as one more draw, so p is never 0: 9 hits in 999 resamples give 10
  // / 1000 = 0.01.
  test.p = static_cast<double>(1 + atLeastD) / static_cast<double>(resamples + 1);
  test.pArea = static_cast<double>(1 + atLeastArea) / static_cast<double>(resamples + 1);
  return test;
}

std::vector<double> ShiftedSample(const Distribution& dist, double shift) {
  // Values is filled from index 1, hence the offset at both ends.
  std::vector<double> values(dist.Values + 1, dist.Values + 1 + dist.NValues);
  if (shift != 0.0)
    for (double& value : values) value += shift;
  return values;
}

bool ComputeSubjectSingle(AnalysisWork& state, AnalysisLog& log, int s) {
  SingleResult& single = state.Single;
  // Subjects count from 1 and must come in ascending order: a smaller s would cut off the results
  // of later ones.
  single.subjects.resize(static_cast<std::size_t>(s));
  SingleSubjectResult& result = single.subjects[static_cast<std::size_t>(s) - 1];
  const auto nX = static_cast<std::size_t>(state.DistX.NValues);
  const auto nY = static_cast<std::size_t>(state.DistY.NValues);
  const auto nXY = static_cast<std::size_t>(state.DistXY.NValues);
  result.nX = static_cast<int>(nX);
  result.nY = static_cast<int>(nY);
  result.nXY = static_cast<int>(nXY);
  // A refusal is not a cancellation: the slot keeps the counts set above, and true lets the run go
  // on.
  if (const auto refusal = SingleTestRefusal(nX, nY, nXY)) {
    std::string name = SubjectName(state, s);
    name[0] = 'S';  // the message's first word
    log.Report({MessageCode::SingleNotTested, s - 1, "", -1,
                name + " is not tested alone: " + *refusal + "."});
    return true;
  }
  const long long resamples = single.settings.resamples;
  const long long total = static_cast<long long>(state.NSubjects) * resamples;
  // Progress spans the whole run: with 1000 resamples each, subject 3 starts at 2000.
  const long long before = static_cast<long long>(s - 1) * resamples;
  long long done = 0;
  // The seed is the same for each subject, so a result does not depend on which subjects were
  // tested before.
  const auto tested = RunSingleTest(ShiftedSample(state.DistX, RoundShift(state.SOAX)),
                                    ShiftedSample(state.DistY, RoundShift(state.SOAY)),
                                    ShiftedSample(state.DistXY, 0.0), single.settings.resamples,
                                    single.settings.seed, [&] {
                                      done += 256;
                                      log.Progress(before + std::min(done, resamples), total);
                                      return !log.Cancelled();
                                    });
  if (!tested) {
    log.Report({MessageCode::SingleCancelled, -1, "", -1,
                "The single-participant test was cancelled; the report has no section of it."});
    state.SingleWanted = false;
    return false;
  }
  result = *tested;
  return true;
}

}  // namespace quellon
