#include "core/percentiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/analysis_log.h"
#include "core/failure_cause.h"
#include "quellon/format_fixed.h"

namespace quellon {

namespace {

// The first whole millisecond t in lo..hi with value(t) >= p, or hi when there is none.
// value never decreases, so a binary search finds the same t as a scan from lo.
template <typename F>
int FirstReaching(F value, double p, int lo = 1, int hi = MaxRT) {
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (value(mid) >= p)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The point p's number from 0, as the result's tables count it.
int PointIndex(const AnalysisWork& state, double p) {
  return static_cast<int>(std::lround(p * state.NPctiles - 0.5));
}

double Fail(AnalysisWork& state, AnalysisLog& log, int code, Message message) {
  state.ErrorCode = code;
  log.Report(std::move(message));
  return 0.0;
}

std::string UnableText(const AnalysisWork& state, double p) {
  return "Unable to estimate " + FormatFixed(p, 6, 3, state.DecimalPoint);
}

// What helps when a subject's percentiles cannot all be estimated: the largest smaller
// count of points at which all of them can, for this subject's samples as tabulated now.
std::string FewerPercentilesHelp(AnalysisWork& state) {
  for (int k = state.NPctiles - 1; k >= 1; --k) {
    bool all = true;
    for (int i = 1; i <= k && all; ++i) {
      const double p = PercentilePoint(i, k);
      all = EstimatePercentile(state.DistX, p) && EstimatePercentile(state.DistY, p) &&
            EstimatePercentile(state.DistXY, p) &&
            EstimateBoundPercentile(state.DistX, state.DistY, state.SOAX, state.SOAY, p);
    }
    if (all) return "fewer percentiles (-pcts " + std::to_string(k) + ")";
  }
  return {};
}

}  // namespace

double PercentilePoint(int i, int nPctiles) {
  return (static_cast<double>(i) - 0.5) / static_cast<double>(nPctiles);
}

std::vector<int> PointsInRange(int nPctiles, double low, double high) {
  std::vector<int> points;
  for (int i = 1; i <= nPctiles; ++i) {
    const double p = PercentilePoint(i, nPctiles);
    if (low <= p && p <= high) points.push_back(i);
  }
  return points;
}

double RoundShift(double soa) {
  const double lower = std::floor(soa);
  const double diff = soa - lower;
  if (diff > 0.5) return lower + 1.0;
  if (diff < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<double> EstimatePercentile(Distribution& dist, double p) {
  auto G = [&dist](int u) { return CdfValue(dist, u); };
  // The table is 0 below the smallest value and 1 above the largest, so for 0 < p <= 1 the
  // first t reaching p lies between the first millisecond at or above the smallest value and
  // the first one above the largest: searching there finds the same t.
  int lo = 1, hi = MaxRT;
  const int nd = dist.NDistinct;
  if (nd > 0 && p > 0.0 && p <= 1.0) {
    lo = static_cast<int>(std::clamp(std::ceil(dist.Distinct[1]), 1.0, double{MaxRT}));
    hi = static_cast<int>(
        std::clamp(std::floor(dist.Distinct[nd]) + 1.0, double(lo), double{MaxRT}));
  }
  const int t = FirstReaching(G, p, lo, hi);
  const double here = G(t), below = G(t - 1);
  if (here < p || here >= 1.0 || (below <= 0.0 && here > p)) return std::nullopt;
  return (t - 1) + (p - below) / (here - below);
}

namespace {

// Where the bound first reaches p: the millisecond t, and the bound there and just before.
struct BoundStep {
  int t = 0;
  double below = 0.0, here = 0.0;
};

BoundStep StepAt(Distribution& distX, Distribution& distY, double soaX, double soaY, double p) {
  const double sX = RoundShift(soaX);
  const double sY = RoundShift(soaY);
  // Indices are formed in doubles, so no SOA can overflow them; outside the table the
  // end values are read.
  auto at = [](Distribution& G, double index) {
    if (index < 0.0) return CdfValue(G, 0);
    if (index > MaxRT) return CdfValue(G, MaxRT);
    return CdfValue(G, static_cast<int>(index));
  };
  auto B = [&](int t) { return at(distX, t - sX) + at(distY, t - sY); };

  BoundStep step;
  step.t = FirstReaching(B, p);
  step.below = B(step.t - 1);
  step.here = B(step.t);
  return step;
}

}  // namespace

std::optional<double> EstimateBoundPercentile(Distribution& distX, Distribution& distY, double soaX,
                                              double soaY, double p) {
  const BoundStep s = StepAt(distX, distY, soaX, soaY, p);
  // below >= p happens only at t = 1, when the bound reaches p already at t = 0.
  if (s.here < p || (s.below <= 0.0 && s.here > p) || s.below >= p) return std::nullopt;
  return (s.t - 1) + (p - s.below) / (s.here - s.below);
}

double DistributionPercentile(AnalysisWork& state, AnalysisLog& log, Distribution& dist,
                              int subject, std::string_view conditionName, double p) {
  if (const auto t = EstimatePercentile(dist, p)) return *t;
  if (state.FailureCause.empty()) {
    // RTs of a few ms at most are seconds read as ms: the 1-ms table cannot resolve them.
    const bool seconds = dist.NDistinct > 0 && dist.Distinct[dist.NDistinct] < 10.0;
    const std::string help = seconds
                                 ? "RTs in milliseconds (a trial table in seconds needs -rtunit s)"
                                 : FewerPercentilesHelp(state);
    RecordFailure(state,
                  "the " + FormatFixed(p, 0, 3, state.DecimalPoint) + " percentile of condition " +
                      std::string(conditionName) + " of " + SubjectName(state, subject) +
                      " cannot be estimated from its " + std::to_string(dist.NValues) +
                      (dist.NValues == 1 ? " value" : " values"),
                  help.empty() ? "more trials for that subject, or leave the subject out" : help);
  }
  return Fail(state, log, ErrDistributionPercentile,
              {MessageCode::PercentileNotEstimated, subject - 1, std::string(conditionName),
               PointIndex(state, p),
               UnableText(state, p) + " percentile for observed distribution in condition " +
                   std::string(conditionName) + " with subject " + std::to_string(subject)});
}

double BoundPercentile(AnalysisWork& state, AnalysisLog& log, int subject, Distribution& distX,
                       Distribution& distY, double p) {
  if (const auto t = EstimateBoundPercentile(distX, distY, state.SOAX, state.SOAY, p)) return *t;
  if (state.FailureCause.empty()) {
    std::string help = FewerPercentilesHelp(state);
    if (help.empty()) {
      // The bound never reaches the point within the tables, or reaches it at 0 ms: the SOAs
      // shift the RTs out of them. Otherwise it jumps from 0 past the point in one
      // millisecond, where the fastest RTs of X and Y are tied.
      const BoundStep step = StepAt(distX, distY, state.SOAX, state.SOAY, p);
      if (step.here < p || step.below >= p)
        help =
            "SOAs that keep the shifted RTs between 0 and " + std::to_string(MaxRT) + " ms (-soas)";
      else
        help =
            "fastest RTs of X and Y that are not tied (the bound jumps from 0 past the point "
            "at " +
            std::to_string(step.t) + " ms), or more trials for that subject";
    }
    RecordFailure(state,
                  "the " + FormatFixed(p, 0, 3, state.DecimalPoint) +
                      " percentile of the race-model bound of " + SubjectName(state, subject) +
                      " cannot be estimated",
                  help);
  }
  return Fail(state, log, ErrBoundPercentile,
              {MessageCode::BoundNotEstimated, subject - 1, "", PointIndex(state, p),
               UnableText(state, p) + " percentile for sum of single distributions with subject " +
                   std::to_string(subject)});
}

}  // namespace quellon
