/*
 * Integrates the signed difference between the XY CDF and the race-model bound for each subject,
 * then tests the areas across subjects against zero. One merge over the sorted samples accumulates
 * the area, its positive and negative parts, and the bias that comes from estimating the bound
 * from finite samples, for which BootstrapBound is evaluated at each step. ComputeSubjectArea
 * fills one slot per subject in ascending order; FinishAreaTest needs these slots filled and runs
 * the same one-sided test on the raw and the bias-corrected areas.
 */
#include "methods/violation_area.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/analysis_work.h"
#include "core/group_statistics.h"
#include "core/percentiles.h"
#include "methods/permutation.h"
#include "methods/single_subject.h"

namespace quellon {
namespace {

// The binomial probabilities of 0 .. n successes with probability p (0 < p < 1), with basic
// arithmetic alone, so that every processor gives the same bits: from the mode outwards by
// the ratio of neighbours, then normalised (terms far from the mode underflow to 0).
std::vector<double> BinomialProbabilities(std::int64_t n, double p) {
  std::vector<double> pmf(static_cast<std::size_t>(n) + 1, 0.0);
  const double odds = p / (1.0 - p);
  // Starting at the mode keeps the ratios outwards at or below 1, up to rounding, so the terms
  // cannot overflow. The start value of 1 is arbitrary and cancels in the normalisation: n = 2, p
  // = 0.5 has mode 1 and terms 0.5, 1, 0.5, which become 0.25, 0.5, 0.25.
  const auto mode = std::min<std::int64_t>(n, static_cast<std::int64_t>((n + 1) * p));
  pmf[static_cast<std::size_t>(mode)] = 1.0;
  for (std::int64_t k = mode; k < n; ++k)
    pmf[static_cast<std::size_t>(k + 1)] = pmf[static_cast<std::size_t>(k)] *
                                           static_cast<double>(n - k) / static_cast<double>(k + 1) *
                                           odds;
  for (std::int64_t k = mode; k > 0; --k)
    pmf[static_cast<std::size_t>(k - 1)] = pmf[static_cast<std::size_t>(k)] *
                                           static_cast<double>(k) / static_cast<double>(n - k + 1) /
                                           odds;
  double sum = 0.0;
  for (const double v : pmf) sum += v;
  for (double& v : pmf) v /= sum;
  return pmf;
}

// The t of values with signs e, as the sign-flip test forms it for every vector.
double SignedT(const std::vector<double>& values, const std::vector<double>& e, double sumSquares) {
  const auto n = static_cast<double>(values.size());
  double sum = 0.0;
  for (std::size_t s = 0; s < values.size(); ++s) sum += e[s] * values[s];
  const double m = sum / n;
  // Flipping signs leaves the sum of squares unchanged, so only the mean has to be formed anew for
  // each sign vector.
  const double ss = sumSquares - n * (m * m);
  // With no spread left the t is undefined; the scaled mean keeps the sign and the order. {2, 2}
  // gives ss = 8 - 2 x 4 = 0 and so 2000.
  return ss > 0 ? m / std::sqrt(ss / (n - 1)) * std::sqrt(n) : 1000.0 * m;
}

}  // namespace

// The expected bound when X and Y are resampled: the counts at or below u are then independent
// binomials with means cX and cY. The cap at nn makes it at most the plain bound. With nX = nY = 2
// and cX = cY = 1 the plain bound is 1, but the expectation is 0.25 x 0.5 + 0.5 x 0.875 + 0.25 x 1
// = 0.8125.
double BootstrapBound(std::int64_t cX, std::int64_t nX, std::int64_t cY, std::int64_t nY) {
  const std::int64_t nn = nX * nY;
  // With one count empty or full the cap adds no bias, so the plain bound is already the
  // expectation. This also keeps p strictly between 0 and 1 for the odds.
  if (cX <= 0 || cX >= nX || cY <= 0 || cY >= nY)
    return static_cast<double>(std::min(nn, nY * cX + nX * cY)) / static_cast<double>(nn);
  const std::vector<double> pa =
      BinomialProbabilities(nX, static_cast<double>(cX) / static_cast<double>(nX));
  const std::vector<double> pb =
      BinomialProbabilities(nY, static_cast<double>(cY) / static_cast<double>(nY));
  // For each a, min(nn, a nY + b nX) is a nY + b nX up to b0 = floor(nY (nX - a) / nX) and nn
  // above: sums of pb and of b pb up to b0, and of pb above it.
  std::vector<double> below(pb.size() + 1, 0.0), weighted(pb.size() + 1, 0.0),
      above(pb.size() + 1, 0.0);
  // Entry m of `below` and `weighted` covers b < m, and entry m of `above` covers b >= m, so each
  // a below costs constant time instead of a loop over b.
  for (std::size_t b = 0; b < pb.size(); ++b) {
    below[b + 1] = below[b] + pb[b];
    weighted[b + 1] = weighted[b] + static_cast<double>(b) * pb[b];
  }
  for (std::size_t b = pb.size(); b-- > 0;) above[b] = above[b + 1] + pb[b];
  double expected = 0.0;
  for (std::int64_t a = 0; a <= nX; ++a) {
    // For a = 0 this is nY, so upTo = nY + 1 takes all of pb and `above` is 0 there; the extra
    // array entry exists for this index.
    const std::int64_t b0 = nY * (nX - a) / nX;  // 0 .. nY
    const auto upTo = static_cast<std::size_t>(b0 + 1);
    const double mean =
        (static_cast<double>(a * nY) * below[upTo] + static_cast<double>(nX) * weighted[upTo] +
         static_cast<double>(nn) * above[upTo]) /
        static_cast<double>(nn);
    expected += pa[static_cast<std::size_t>(a)] * mean;
  }
  return expected;
}

// Needs sorted, non-empty samples, as it divides by their sizes.
AreaSubjectResult ViolationArea(const std::vector<double>& x, const std::vector<double>& y,
                                const std::vector<double>& z) {
  const auto nX = static_cast<std::int64_t>(x.size());
  const auto nY = static_cast<std::int64_t>(y.size());
  const auto nZ = static_cast<std::int64_t>(z.size());
  const std::int64_t nn = nX * nY;
  AreaSubjectResult area;
  std::size_t i = 0, j = 0, k = 0;
  double previousU = 0.0, previousD = 0.0, previousGap = 0.0;
  std::int64_t previousW = 0;
  bool first = true;
  while (i < x.size() || j < y.size() || k < z.size()) {
    double u = std::numeric_limits<double>::infinity();
    if (i < x.size()) u = x[i];
    if (j < y.size()) u = std::min(u, y[j]);
    if (k < z.size()) u = std::min(u, z[k]);
    while (i < x.size() && x[i] <= u) ++i;
    while (j < y.size() && y[j] <= u) ++j;
    while (k < z.size() && z[k] <= u) ++k;
    const auto cX = static_cast<std::int64_t>(i), cY = static_cast<std::int64_t>(j),
               cZ = static_cast<std::int64_t>(k);
    const std::int64_t w = std::min(nn, nY * cX + nX * cY);
    if (!first) {
      const double width = u - previousU;
      // Each interval takes the height set at its left end. Beyond the last value both curves are
      // 1, so nothing remains to add.
      area.a += previousD * width;
      if (previousD > 0) area.aPlus += previousD * width;
      if (previousD < 0) area.aMinus += -previousD * width;
      area.delta += previousGap * width;
    }
    // Treats the bound as a distribution whose mass at u is its rise there. X = {2, 3}, Y = {3, 4}
    // puts 0.5 at 2 and 0.5 at 3, a mean of 2.5. With Z = {1, 2}, meanXY is 1.5 and a is 1.0,
    // their difference.
    area.meanBound += u * static_cast<double>(w - previousW) / static_cast<double>(nn);
    const double bound = static_cast<double>(w) / static_cast<double>(nn);
    previousD = static_cast<double>(cZ) / static_cast<double>(nZ) - bound;
    previousGap = bound - BootstrapBound(cX, nX, cY, nY);
    previousU = u;
    previousW = w;
    first = false;
  }
  double sum = 0.0;
  for (const double v : z) sum += v;
  area.meanXY = sum / static_cast<double>(nZ);
  // Resampling lowers the bound on average and so inflates the area by delta; the same amount is
  // taken off the observed area.
  area.aBc = area.a - area.delta;
  return area;
}

SignFlipTest OneSidedSignFlipTest(const std::vector<double>& values, std::int64_t permutations,
                                  std::uint64_t seed) {
  SignFlipTest test;
  const std::size_t n = values.size();
  if (n == 0) return test;
  double sum = 0.0, sumSquares = 0.0;
  for (const double v : values) {
    sum += v;
    sumSquares += v * v;
  }
  test.mean = sum / static_cast<double>(n);
  std::vector<double> e(n, 1.0);
  test.t = SignedT(values, e, sumSquares);
  // A single value has a mean and a t here but no p values.
  if (n < 2) return test;
  const double twoTailed = TwoTailedP(static_cast<int>(n), test.t);
  // Folds the two-tailed p into the upper tail: 0.04 becomes 0.02 for a positive t and 0.98
  // otherwise.
  test.pT = test.t > 0 ? twoTailed / 2 : 1.0 - twoTailed / 2;
  // The size check comes first to keep the shift within 63 bits. With 10000 permutations, 13
  // subjects are enumerated (8192 vectors) and 14 are sampled.
  test.exact = n < 62 && (std::int64_t{1} << n) <= permutations;
  const std::int64_t total = test.exact ? (std::int64_t{1} << n) : permutations;
  std::uint64_t state = seed;
  std::int64_t atLeast = 0;
  // Vector 0 is the unflipped data in both modes, so the observed t counts itself and p cannot be
  // 0.
  for (std::int64_t v = 0; v < total; ++v) {
    if (test.exact) {
      // Bit s of v flips subject s: v = 5 flips subjects 0 and 2.
      for (std::size_t s = 0; s < n; ++s) e[s] = (v >> s) & 1 ? -1.0 : 1.0;
    } else if (v > 0) {
      for (std::size_t s = 0; s < n; ++s) e[s] = (SplitMix64(state) >> 63) ? -1.0 : 1.0;
    }
    // The tolerance keeps vectors that tie with the observed t from dropping out through rounding.
    atLeast += SignedT(values, e, sumSquares) >= test.t - 1e-12;
  }
  test.signVectors = total;
  test.pSignFlip = static_cast<double>(atLeast) / static_cast<double>(total);
  return test;
}

void ComputeSubjectArea(AnalysisWork& state, int s) {
  AreaResult& area = state.Area;
  area.subjects.resize(static_cast<std::size_t>(s));
  std::vector<double> x = ShiftedSample(state.DistX, RoundShift(state.SOAX));
  std::vector<double> y = ShiftedSample(state.DistY, RoundShift(state.SOAY));
  std::vector<double> z = ShiftedSample(state.DistXY, 0.0);
  // The slot already exists at this point, so the subject numbering holds even when a sample is
  // empty.
  if (x.empty() || y.empty() || z.empty()) return;
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  std::sort(z.begin(), z.end());
  area.subjects[static_cast<std::size_t>(s) - 1] = ViolationArea(x, y, z);
}

void FinishAreaTest(AnalysisWork& state) {
  AreaResult& area = state.Area;
  std::vector<double> a, aBc;
  for (const AreaSubjectResult& subject : area.subjects) {
    a.push_back(subject.a);
    aBc.push_back(subject.aBc);
  }
  const SignFlipTest testA =
      OneSidedSignFlipTest(a, area.settings.permutations, area.settings.seed);
  const SignFlipTest testBc =
      OneSidedSignFlipTest(aBc, area.settings.permutations, area.settings.seed);
  area.a = {testA.mean, testA.t, testA.pT, testA.pSignFlip};
  area.aBc = {testBc.mean, testBc.t, testBc.pT, testBc.pSignFlip};
  // Both tests have the same number of subjects, permutations and seed, hence the same sign
  // vectors, so testA speaks for both.
  area.exact = testA.exact;
  area.signVectors = testA.signVectors;
  area.ran = true;
}

}  // namespace quellon
