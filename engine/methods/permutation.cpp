/*
 * Finds family-wise p values by comparing each point's observed t with the largest t over all
 * points under many sign vectors. RunPermutationTest turns SubjectResults into rows of
 * differences, RunMaxTTest does the counting, and the outcome goes into state.Permutation. The
 * generator and t functions are also exposed for use elsewhere, so their arithmetic and order of
 * operations affect other callers too.
 */
#include "methods/permutation.h"

#include <cmath>
#include <vector>

#include "core/analysis_log.h"
#include "core/analysis_work.h"
#include "core/percentiles.h"

namespace quellon {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

namespace {

// The t of one point for the signs e, in double precision with sums in subject order.
// d holds that point's differences, sumSquares their sum of squares.
double PointT(const double* d, const double* e, int n, double sumSquares) {
  // Only this sum depends on the signs. Squares do not change under a flip, so the caller computes
  // sumSquares once per point.
  double sum = 0.0;
  for (int s = 0; s < n; ++s) sum += e[s] * d[s];
  return TFromSums(sum, sumSquares, n);
}

}  // namespace

double TFromSums(double sum, double sumSquares, int n) {
  const double m = sum / n;
  // For differences 1 and 3 the sums are 4 and 10: m = 2, ss = 10 - 2 * 4 = 2, and t = 2 / sqrt(2
  // / 1) * sqrt(2) = 2.
  const double ss = sumSquares - n * (m * m);
  return ss > 0 ? m / std::sqrt(ss / (n - 1)) * std::sqrt(static_cast<double>(n)) : 1000.0 * m;
}

double MaxTPointT(const std::vector<double>& d) {
  double sumSquares = 0.0;
  for (double diff : d) sumSquares += diff * diff;
  const std::vector<double> e(d.size(), 1.0);
  return PointT(d.data(), e.data(), static_cast<int>(d.size()), sumSquares);
}

MaxTTest RunMaxTTest(const std::vector<std::vector<double>>& d, std::int64_t permutations,
                     std::uint64_t seed, AnalysisLog& log) {
  MaxTTest test;
  const size_t np = d.size();
  const int n = np == 0 ? 0 : static_cast<int>(d[0].size());
  std::vector<double> sumSquares(np, 0.0);
  for (size_t k = 0; k < np; ++k)
    for (double diff : d[k]) sumSquares[k] += diff * diff;
  std::vector<double> e(static_cast<size_t>(n), 1.0);
  test.t.resize(np);
  for (size_t k = 0; k < np; ++k) test.t[k] = PointT(d[k].data(), e.data(), n, sumSquares[k]);
  auto largestT = [&] {
    double largest = -INFINITY;
    for (size_t k = 0; k < np; ++k) {
      const double t = PointT(d[k].data(), e.data(), n, sumSquares[k]);
      if (t > largest) largest = t;
    }
    return largest;
  };

  // The test n < 62 comes first so that the 64-bit shift stays in range. With n = 10 there are
  // 1024 vectors, so the test is exact when permutations is at least 1024.
  test.exact = n < 62 && (std::int64_t{1} << n) <= permutations;
  const std::int64_t total = test.exact ? (std::int64_t{1} << n) : permutations;
  std::vector<std::int64_t> atLeast(np, 0);
  std::uint64_t rng = seed;
  for (std::int64_t v = 0; v < total; ++v) {
    if (test.exact) {
      // Bit s of v decides subject s: v = 5 flips subjects 0 and 2, and v = 0 is the observed
      // data.
      for (int s = 0; s < n; ++s) e[static_cast<size_t>(s)] = (v >> s) & 1 ? -1.0 : 1.0;
    } else if (v > 0) {
      // One generator step per subject, in subject order, using the top bit. Changing that order
      // changes the p values a seed gives.
      for (int s = 0; s < n; ++s) e[static_cast<size_t>(s)] = (SplitMix64(rng) >> 63) ? -1.0 : 1.0;
    }
    const double T = largestT();
    // Ties count. At v = 0 the largest t reaches every observed t because both come from PointT
    // with the same operands, so the smallest possible p is 1 / total.
    for (size_t k = 0; k < np; ++k) atLeast[k] += T >= test.t[k];
    if ((v & 1023) == 1023) {
      log.Progress(v + 1, total);
      if (log.Cancelled()) {
        log.Progress(total, total);
        test.cancelled = true;
        // t is filled by now but p is empty and signVectors is 0, so a caller must look at
        // cancelled before reading p.
        return test;
      }
    }
  }
  log.Progress(total, total);
  test.signVectors = total;
  test.p.resize(np);
  for (size_t k = 0; k < np; ++k)
    test.p[k] = static_cast<double>(atLeast[k]) / static_cast<double>(total);
  return test;
}

void RunPermutationTest(AnalysisWork& state, AnalysisLog& log,
                        const PermutationSettings& settings) {
  PermutationResult& result = state.Permutation;
  result = PermutationResult{};
  result.settings = settings;
  const int n = state.NSubjects;

  const std::vector<int> points = PointsInRange(state.NPctiles, settings.low, settings.high);
  if (n < 2 || points.empty()) {
    log.Report({MessageCode::PermutationNotRun, -1, "", -1, PermutationNeedsMessage});
    return;
  }

  std::vector<std::vector<double>> d(points.size(), std::vector<double>(static_cast<size_t>(n)));
  for (size_t k = 0; k < points.size(); ++k) {
    for (int s = 1; s <= n; ++s) {
      const PointValues& r = state.SubjectResults[s][points[k]];
      // Positive when the redundant condition is faster than the bound. Subjects count from 1 in
      // SubjectResults and from 0 in d.
      d[k][static_cast<size_t>(s) - 1] = r.bound - r.xy;
    }
  }
  const MaxTTest test = RunMaxTTest(d, settings.permutations, settings.seed, log);
  if (test.cancelled) {
    // The report is written without the test's section.
    log.Report({MessageCode::PermutationCancelled, -1, "", -1, PermutationCancelledMessage});
    return;
  }
  const int np = static_cast<int>(points.size());
  result.exact = test.exact;
  const std::int64_t total = test.signVectors;
  // Set only past both early returns, so a refused or cancelled test leaves ran as the fresh
  // result had it.
  result.ran = true;
  result.signVectors = total;
  // Indexed from 0 by percentile point, as every table of the result.
  const size_t size = static_cast<size_t>(state.NPctiles);
  result.tested.assign(size, false);
  result.t.assign(size, 0.0);
  result.p.assign(size, 0.0);
  result.overallP = 1.0;
  for (int k = 0; k < np; ++k) {
    // Points count from 1, the result's tables from 0. Points outside the range keep tested false.
    const int i = points[k] - 1;
    result.tested[i] = true;
    result.t[i] = test.t[k];
    result.p[i] = test.p[k];
    if (result.p[i] < result.overallP) result.overallP = result.p[i];
  }
}

}  // namespace quellon
