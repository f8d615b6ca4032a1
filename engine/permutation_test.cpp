/*
 * Compares each point's observed t with the largest t over the tested points when whole subjects
 * have their signs flipped, so that one P per point holds for the points taken together. The
 * differences are laid out once, and PointT is rerun over them with a new sign vector e each
 * round, so only e changes. Ran and the P values are filled in after the loop has finished; a
 * refused or cancelled run leaves them as the reset at the top made them.
 */
#include "engine/permutation_test.h"

#include <cmath>
#include <vector>

#include "engine/host.h"
#include "engine/percentiles.h"
#include "engine/run_state.h"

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
  double sum = 0.0;
  for (int s = 0; s < n; ++s) sum += e[s] * d[s];
  const double m = sum / n;
  // A sign squares to 1, so one sumSquares serves every e. For d = 1, 3 it is 10: signs +, + give
  // m = 2, ss = 2 and t = 2, while signs -, + give m = 1, ss = 8 and t = 0.5.
  const double ss = sumSquares - n * (m * m);
  return ss > 0 ? m / std::sqrt(ss / (n - 1)) * std::sqrt(static_cast<double>(n)) : 1000.0 * m;
}

}  // namespace

void RunPermutationTest(RunState& state, Host& host, const PermutationSettings& settings) {
  PermutationResult& result = state.Permutation;
  result = PermutationResult{};
  result.Settings = settings;
  const int n = state.NSubjects;

  std::vector<int> points;
  for (int i = 1; i <= state.NPctiles; ++i) {
    const double p = PercentilePoint(i, state.NPctiles);
    if (settings.Low <= p && p <= settings.High) points.push_back(i);
  }
  if (n < 2 || points.empty()) {
    host.ShowMessage(PermutationNeedsMessage);
    return;
  }

  // Differences point by point, contiguous per point.
  const int np = static_cast<int>(points.size());
  std::vector<double> d(static_cast<size_t>(np) * n);
  std::vector<double> sumSquares(np, 0.0);
  for (int k = 0; k < np; ++k) {
    for (int s = 1; s <= n; ++s) {
      const TSubjectResult& r = state.SubjectResults[s][points[k]];
      const double diff = r.Bound - r.Z;
      d[static_cast<size_t>(k) * n + (s - 1)] = diff;
      sumSquares[k] += diff * diff;
    }
  }
  std::vector<double> e(n, 1.0);
  std::vector<double> observed(np);
  for (int k = 0; k < np; ++k)
    observed[k] = PointT(&d[static_cast<size_t>(k) * n], e.data(), n, sumSquares[k]);

  auto largestT = [&] {
    double largest = -INFINITY;
    for (int k = 0; k < np; ++k) {
      const double t = PointT(&d[static_cast<size_t>(k) * n], e.data(), n, sumSquares[k]);
      if (t > largest) largest = t;
    }
    return largest;
  };

  const std::int64_t K = settings.Permutations;
  // The limit on n keeps the shift inside 63 bits. With K = 10000, 10 subjects give 1024 vectors,
  // all enumerated; 14 would give 16384, so 10000 are drawn instead.
  result.Exact = n < 62 && (std::int64_t{1} << n) <= K;
  const std::int64_t total = result.Exact ? (std::int64_t{1} << n) : K;
  std::vector<std::int64_t> atLeast(np, 0);
  std::uint64_t rng = settings.Seed;
  for (std::int64_t v = 0; v < total; ++v) {
    if (result.Exact) {
      // Bit s of v is the sign of subject s: v = 5 flips subjects 0 and 2.
      for (int s = 0; s < n; ++s) e[s] = (v >> s) & 1 ? -1.0 : 1.0;
    } else if (v > 0) {
      for (int s = 0; s < n; ++s) e[s] = (SplitMix64(rng) >> 63) ? -1.0 : 1.0;
    }
    const double T = largestT();
    // Vector 0 is all +1 in both modes and repeats the observed sums operation for operation, so
    // with finite differences it counts at every point and P is at least 1 / total.
    for (int k = 0; k < np; ++k) atLeast[k] += T >= observed[k];
    if ((v & 1023) == 1023) {
      host.Progress(v + 1, total);
      if (host.Cancelled()) {
        // The report is written without the test's section.
        host.Progress(total, total);
        host.ShowMessage(PermutationCancelledMessage);
        return;
      }
    }
  }
  host.Progress(total, total);

  result.Ran = true;
  result.SignVectors = total;
  const size_t size = static_cast<size_t>(state.NPctiles) + 1;
  result.Tested.assign(size, false);
  result.T.assign(size, 0.0);
  result.P.assign(size, 0.0);
  result.OverallP = 1.0;
  for (int k = 0; k < np; ++k) {
    const int i = points[k];
    result.Tested[i] = true;
    result.T[i] = observed[k];
    result.P[i] = static_cast<double>(atLeast[k]) / static_cast<double>(total);
    if (result.P[i] < result.OverallP) result.OverallP = result.P[i];
  }
}

}  // namespace quellon
