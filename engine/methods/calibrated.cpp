#include "methods/calibrated.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "core/analysis_log.h"
#include "core/analysis_work.h"
#include "core/distribution.h"
#include "core/failure_cause.h"
#include "core/percentiles.h"
#include "core/resampling.h"
#include "methods/permutation.h"
#include "quellon/format_fixed.h"

namespace quellon {

std::uint64_t CalibrationSeed(std::uint64_t seed, int s) {
  // SplitMix64's finalizer of a state apart from the sign vectors' (which start at the seed).
  std::uint64_t z =
      (seed ^ 0x6A09E667F3BCC909ULL) + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(s);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

namespace {

// SplitMix64 adds this to its state at every output: k outputs on, the state is this much k
// times further. Every draw of a resample takes the same number of outputs (nX + nY + nXY),
// so draw i of the stream can be made anywhere, on any thread, from seed + i draws' steps.
constexpr std::uint64_t SplitMixStep = 0x9E3779B97F4A7C15ULL;

// What one subject's resampling draws from.
struct Resampling {
  const std::vector<double>& x;
  const std::vector<double>& y;
  std::size_t nXY;
  double soaX, soaY;
  const std::vector<double>& points;
  EmpiricalBound bound;
  bool counted;  // drawn as indices and counted
  std::uint64_t seed;
  std::uint64_t StateOf(std::uint64_t draw) const {
    return seed + draw * (x.size() + y.size() + nXY) * SplitMixStep;
  }
};

// The records one thread draws into.
struct Scratch {
  std::array<Distribution, 3>* tables;
  std::vector<int> countX, countY, countZ;
};

// Draw i: the samples drawn, tabulated and estimated at the points into `estimates`; -1, or
// the first point they cannot estimate.
int DrawAt(const Resampling& r, std::uint64_t i, Scratch& s, double* estimates) {
  std::uint64_t state = r.StateOf(i);
  Distribution& dx = (*s.tables)[0];
  Distribution& dy = (*s.tables)[1];
  Distribution& dz = (*s.tables)[2];
  const std::uint64_t nX = r.x.size(), nY = r.y.size();
  // The values come from samples the analysis tabulated, so the tables reach 1.0; each is
  // read at a few dozen milliseconds only.
  if (r.counted) {
    const std::vector<double>& support = r.bound.Support();
    s.countX.resize(nX);
    s.countY.resize(nY);
    s.countZ.resize(support.size());
    for (std::uint64_t k = 1; k <= nX; ++k) ++s.countX[Below(state, nX)];
    for (std::uint64_t k = 1; k <= nY; ++k) ++s.countY[Below(state, nY)];
    for (std::size_t k = 1; k <= r.nXY; ++k) ++s.countZ[r.bound.Index(state)];
    TabulateCounted(dx, r.x.data(), s.countX.data(), static_cast<int>(nX));
    TabulateCounted(dy, r.y.data(), s.countY.data(), static_cast<int>(nY));
    TabulateCounted(dz, support.data(), s.countZ.data(), static_cast<int>(support.size()));
  } else {
    for (std::uint64_t k = 1; k <= nX; ++k) dx.Values[k] = r.x[Below(state, nX)];
    for (std::uint64_t k = 1; k <= nY; ++k) dy.Values[k] = r.y[Below(state, nY)];
    for (std::size_t k = 1; k <= r.nXY; ++k) dz.Values[k] = r.bound.Draw(state);
    dx.NValues = static_cast<int>(nX);
    dy.NValues = static_cast<int>(nY);
    dz.NValues = static_cast<int>(r.nXY);
    TabulateDistribution(dx);
    TabulateDistribution(dy);
    TabulateDistribution(dz);
  }
  for (std::size_t k = 0; k < r.points.size(); ++k) {
    const auto resampledBound = EstimateBoundPercentile(dx, dy, r.soaX, r.soaY, r.points[k]);
    const auto resampledXY = EstimatePercentile(dz, r.points[k]);
    if (!resampledBound || !resampledXY) return static_cast<int>(k);
    estimates[k] = *resampledBound - *resampledXY;
  }
  return -1;
}

}  // namespace

ResampledDifferences ResampleAtTheBound(const std::vector<double>& x, const std::vector<double>& y,
                                        std::size_t nXY, double soaX, double soaY,
                                        const std::vector<double>& points, int resamples,
                                        std::uint64_t seed, std::array<Distribution, 3>& scratch,
                                        const std::function<bool(int)>& keepGoing, int threads) {
  ResampledDifferences out;
  // XY is drawn from the bound of the shifted samples; X and Y unshifted, as the bound's
  // percentile shifts them itself.
  std::vector<double> shiftedX = x, shiftedY = y;
  const double sX = RoundShift(soaX), sY = RoundShift(soaY);
  for (double& v : shiftedX) v += sX;
  for (double& v : shiftedY) v += sY;
  std::sort(shiftedX.begin(), shiftedX.end());
  std::sort(shiftedY.begin(), shiftedY.end());
  // Drawn as indices into sorted samples and counted, the resamples tabulate in time linear
  // in their size, as TabulateDistribution tabulates the values themselves (a -0 in a sample
  // would be written as 0 by its counting; such samples take the values' way).
  auto countable = [](const std::vector<double>& v) {
    return std::is_sorted(v.begin(), v.end()) &&
           std::none_of(v.begin(), v.end(), [](double d) { return d == 0 && std::signbit(d); });
  };
  Resampling r{x, y, nXY, soaX, soaY, points, EmpiricalBound(shiftedX, shiftedY), false, seed};
  r.counted = countable(x) && countable(y) && countable(r.bound.Support());
  const std::size_t np = points.size();
  const auto count = static_cast<std::size_t>(std::max(resamples, 0));

  // The stream's first `resamples` draws, in runs on threads (this one's first).
  std::vector<double> drawn(count * np);
  std::vector<int> failed(count, -1);
  const int runs = std::clamp(threads, 1, std::max(1, resamples / 256));
  std::atomic<bool> stop{false};
  std::atomic<long long> done{0};
  auto run = [&](int c, Scratch& own) {
    const std::size_t first = count * static_cast<std::size_t>(c) / static_cast<std::size_t>(runs);
    const std::size_t last =
        count * (static_cast<std::size_t>(c) + 1) / static_cast<std::size_t>(runs);
    for (std::size_t i = first; i < last && !stop; ++i) {
      failed[i] = DrawAt(r, i, own, drawn.data() + i * np);
      const long long all = ++done;
      if (c == 0 && ((i - first) & 63) == 63 && keepGoing &&
          !keepGoing(static_cast<int>(std::min<long long>(all, resamples))))
        stop = true;
    }
  };
  {
    // A run whose thread or records cannot be had (a memory limit) is this thread's too.
    std::vector<std::unique_ptr<std::array<Distribution, 3>>> tables;
    std::vector<Scratch> scratches(static_cast<std::size_t>(runs));
    scratches[0].tables = &scratch;
    std::vector<std::thread> helpers;
    std::vector<int> here = {0};
    for (int c = 1; c < runs; ++c) {
      try {
        // Not value-initialized: the records' arrays are written before they are read.
        tables.emplace_back(new std::array<Distribution, 3>);
        scratches[static_cast<std::size_t>(c)].tables = tables.back().get();
        helpers.emplace_back(run, c, std::ref(scratches[static_cast<std::size_t>(c)]));
      } catch (const std::exception&) {
        here.push_back(c);
      }
    }
    for (const int c : here) run(c, scratches[0]);
    for (std::thread& helper : helpers) helper.join();
    if (stop) {
      out.cancelled = true;
      return out;
    }

    // The resamples in order: each takes draws until one estimates every point. A resample
    // that drew again leaves the last ones past the first `resamples` draws: made here.
    out.d.resize(count * np);
    std::vector<double> extra(np);
    std::uint64_t next = 0;
    for (std::size_t b = 0; b < count; ++b) {
      int draws = 0, lastFailed = -1;
      for (;;) {
        if (draws == MaxCalibrationDraws) {
          out.failedPoint = lastFailed;
          out.d.clear();
          return out;
        }
        ++draws;
        const std::uint64_t i = next++;
        const double* estimates = i < count ? drawn.data() + i * np : extra.data();
        const int f = i < count ? failed[i] : DrawAt(r, i, scratches[0], extra.data());
        if (f < 0) {
          std::copy(estimates, estimates + np, out.d.begin() + static_cast<std::ptrdiff_t>(b * np));
          break;
        }
        lastFailed = f;
        if (i >= count && keepGoing && (i & 63) == 0 && !keepGoing(static_cast<int>(b))) {
          out.cancelled = true;
          out.d.clear();
          return out;
        }
      }
    }
  }
  return out;
}

void StartCalibratedTest(AnalysisWork& state) {
  const CalibratedSettings settings = state.Calibrated.settings;
  state.Calibrated = CalibratedResult{};
  state.Calibrated.settings = settings;
  state.CalibratedPoints.clear();
  state.CalibratedBias.clear();
  state.CalibratedSums.clear();
  state.CalibratedSquares.clear();
  if (!state.CalibratedWanted) return;
  state.CalibratedPoints = PointsInRange(state.NPctiles, settings.low, settings.high);
  // Nothing to resample for a test that cannot run; the finish says why.
  if (state.NSubjects < 2 || state.CalibratedPoints.empty()) return;
  const std::size_t cells =
      static_cast<std::size_t>(settings.resamples) * state.CalibratedPoints.size();
  state.CalibratedSums.assign(cells, 0.0);
  state.CalibratedSquares.assign(cells, 0.0);
  state.CalibratedBias.assign(static_cast<std::size_t>(state.NSubjects) + 1, {});
  if (!state.Resampled) state.Resampled = std::make_unique<std::array<Distribution, 3>>();
}

void ComputeSubjectCalibration(AnalysisWork& state, AnalysisLog& log, int s) {
  if (!state.CalibratedWanted || state.CalibratedSums.empty()) return;
  const CalibratedSettings& settings = state.Calibrated.settings;
  const std::vector<int>& points = state.CalibratedPoints;
  std::vector<double> probabilities;
  for (int i : points) probabilities.push_back(PercentilePoint(i, state.NPctiles));
  // TabulateDistribution left each sample sorted.
  const std::vector<double> x(state.DistX.Values + 1, state.DistX.Values + 1 + state.DistX.NValues);
  const std::vector<double> y(state.DistY.Values + 1, state.DistY.Values + 1 + state.DistY.NValues);
  const long long resamples = settings.resamples;
  const long long total = static_cast<long long>(state.NSubjects) * resamples;
  const long long before = static_cast<long long>(s - 1) * resamples;
  const ResampledDifferences resampled = ResampleAtTheBound(
      x, y, static_cast<std::size_t>(state.DistXY.NValues), state.SOAX, state.SOAY, probabilities,
      settings.resamples, CalibrationSeed(settings.seed, s), *state.Resampled,
      [&](int done) {
        log.Progress(before + done, total);
        return !log.Cancelled();
      },
      state.Threads);
  if (resampled.cancelled) {
    log.Report({MessageCode::CalibratedCancelled, -1, "", -1,
                "The calibrated test was cancelled; the report has no calibrated test section."});
    state.CalibratedWanted = false;
    return;
  }
  if (resampled.failedPoint >= 0) {
    const int i = points[static_cast<std::size_t>(resampled.failedPoint)];
    log.Report({MessageCode::CalibratedNotRun, s - 1, "", i - 1,
                "The calibrated test was not run: " + std::to_string(MaxCalibrationDraws) +
                    " resamples in a row of " + SubjectName(state, s) + " could not estimate the " +
                    FormatFixed(PercentilePoint(i, state.NPctiles), 0, 3, state.DecimalPoint) +
                    " percentile; test fewer points (-permrange)."});
    state.CalibratedWanted = false;
    return;
  }
  log.Progress(before + resamples, total);
  // The subject's bias, then its resampled differences about it into the studies' sums.
  const std::size_t np = points.size();
  std::vector<double>& bias = state.CalibratedBias[static_cast<std::size_t>(s)];
  bias.assign(np, 0.0);
  for (long long b = 0; b < resamples; ++b)
    for (std::size_t k = 0; k < np; ++k)
      bias[k] += resampled.d[static_cast<std::size_t>(b) * np + k];
  for (double& value : bias) value /= static_cast<double>(resamples);
  for (std::size_t cell = 0; cell < resampled.d.size(); ++cell) {
    const double centred = resampled.d[cell] - bias[cell % np];
    state.CalibratedSums[cell] += centred;
    state.CalibratedSquares[cell] += centred * centred;
  }
}

void FinishCalibratedTest(AnalysisWork& state, AnalysisLog& log) {
  if (!state.CalibratedWanted) return;
  const int n = state.NSubjects;
  const std::vector<int>& points = state.CalibratedPoints;
  if (n < 2 || points.empty()) {
    log.Report({MessageCode::CalibratedNotRun, -1, "", -1,
                "The calibrated test needs at least 2 subjects and one tested percentile."});
    return;
  }
  CalibratedResult& result = state.Calibrated;
  const std::size_t np = points.size();
  const auto size = static_cast<std::size_t>(state.NPctiles);
  result.tested.assign(size, false);
  result.bound.assign(size, 0.0);
  result.bias.assign(size, 0.0);
  result.t.assign(size, 0.0);
  result.p.assign(size, 1.0);
  result.subjects.assign(static_cast<std::size_t>(n), std::vector<double>(size, 0.0));
  // The observed corrected differences' t, with sums in subject order as the resampled ones.
  std::vector<double> t(np);
  for (std::size_t k = 0; k < np; ++k) {
    const auto i = static_cast<std::size_t>(points[k]);
    double sum = 0.0, squares = 0.0, bounds = 0.0, biases = 0.0;
    for (int s = 1; s <= n; ++s) {
      const PointValues& r = state.SubjectResults[static_cast<std::size_t>(s)][i];
      const double bias = state.CalibratedBias[static_cast<std::size_t>(s)][k];
      const double corrected = r.bound - bias;
      const double d = corrected - r.xy;
      sum += d;
      squares += d * d;
      bounds += corrected;
      biases += bias;
      result.subjects[static_cast<std::size_t>(s) - 1][i - 1] = corrected;
    }
    t[k] = TFromSums(sum, squares, n);
    result.tested[i - 1] = true;
    result.bound[i - 1] = bounds / n;
    result.bias[i - 1] = biases / n;
    result.t[i - 1] = t[k];
  }
  // Each resampled study's largest t against each point's observed t.
  const auto resamples = static_cast<std::size_t>(result.settings.resamples);
  std::vector<std::int64_t> atLeast(np, 0);
  for (std::size_t b = 0; b < resamples; ++b) {
    double largest = -INFINITY;
    for (std::size_t k = 0; k < np; ++k)
      largest = std::max(largest, TFromSums(state.CalibratedSums[b * np + k],
                                            state.CalibratedSquares[b * np + k], n));
    for (std::size_t k = 0; k < np; ++k) atLeast[k] += largest >= t[k];
  }
  result.overallP = 1.0;
  for (std::size_t k = 0; k < np; ++k) {
    const std::size_t i = static_cast<std::size_t>(points[k]) - 1;
    result.p[i] = static_cast<double>(1 + atLeast[k]) / static_cast<double>(resamples + 1);
    result.overallP = std::min(result.overallP, result.p[i]);
  }
  result.ran = true;
}

}  // namespace quellon
