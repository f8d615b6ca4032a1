#include "methods/calibrated.h"

#include <algorithm>
#include <cmath>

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

ResampledDifferences ResampleAtTheBound(const std::vector<double>& x, const std::vector<double>& y,
                                        std::size_t nXY, double soaX, double soaY,
                                        const std::vector<double>& points, int resamples,
                                        std::uint64_t seed, std::array<Distribution, 3>& scratch,
                                        const std::function<bool(int)>& keepGoing) {
  ResampledDifferences out;
  const std::size_t np = points.size();
  // XY is drawn from the bound of the shifted samples; X and Y unshifted, as the bound's
  // percentile shifts them itself.
  std::vector<double> shiftedX = x, shiftedY = y;
  const double sX = RoundShift(soaX), sY = RoundShift(soaY);
  for (double& v : shiftedX) v += sX;
  for (double& v : shiftedY) v += sY;
  std::sort(shiftedX.begin(), shiftedX.end());
  std::sort(shiftedY.begin(), shiftedY.end());
  const EmpiricalBound bound(shiftedX, shiftedY);
  Distribution& dx = scratch[0];
  Distribution& dy = scratch[1];
  Distribution& dz = scratch[2];
  const std::uint64_t nX = x.size(), nY = y.size();
  std::uint64_t state = seed;
  out.d.resize(static_cast<std::size_t>(resamples) * np);
  std::vector<double> estimates(np);
  for (int b = 0; b < resamples; ++b) {
    if (keepGoing && (b & 63) == 63 && !keepGoing(b)) {
      out.cancelled = true;
      out.d.clear();
      return out;
    }
    int draws = 0;
    int failed = -1;
    do {
      if (draws == MaxCalibrationDraws) {
        out.failedPoint = failed;
        out.d.clear();
        return out;
      }
      ++draws;
      for (std::uint64_t k = 1; k <= nX; ++k) dx.Values[k] = x[Below(state, nX)];
      for (std::uint64_t k = 1; k <= nY; ++k) dy.Values[k] = y[Below(state, nY)];
      for (std::size_t k = 1; k <= nXY; ++k) dz.Values[k] = bound.Draw(state);
      dx.NValues = static_cast<int>(nX);
      dy.NValues = static_cast<int>(nY);
      dz.NValues = static_cast<int>(nXY);
      // The values come from samples the analysis tabulated, so the tables reach 1.0; each
      // is read at a few dozen milliseconds only.
      TabulateDistribution(dx);
      TabulateDistribution(dy);
      TabulateDistribution(dz);
      failed = -1;
      for (std::size_t k = 0; k < np && failed < 0; ++k) {
        const auto resampledBound = EstimateBoundPercentile(dx, dy, soaX, soaY, points[k]);
        const auto resampledXY = EstimatePercentile(dz, points[k]);
        if (resampledBound && resampledXY)
          estimates[k] = *resampledBound - *resampledXY;
        else
          failed = static_cast<int>(k);
      }
    } while (failed >= 0);
    std::copy(estimates.begin(), estimates.end(),
              out.d.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(b) * np));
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
      settings.resamples, CalibrationSeed(settings.seed, s), *state.Resampled, [&](int done) {
        log.Progress(before + done, total);
        return !log.Cancelled();
      });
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
