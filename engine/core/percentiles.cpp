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
int FirstReachingBySearch(F value, double p, int lo = 1, int hi = MaxRT) {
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
  Reach r;
  if (p > 0.0 && p <= 1.0) {
    r = FirstReaching(dist, p);
  } else {
    r.t = FirstReachingBySearch([&dist](int u) { return CdfValue(dist, u); }, p);
    r.here = CdfValue(dist, r.t);
    r.below = CdfValue(dist, r.t - 1);
  }
  const int t = r.t;
  const double here = r.here, below = r.below;
  if (here < p || here >= 1.0 || (below <= 0.0 && here > p)) return std::nullopt;
  return (t - 1) + (p - below) / (here - below);
}

namespace {

// Where the bound first reaches p: the millisecond t, and the bound there and just before.
struct BoundStep {
  int t = 0;
  double below = 0.0, here = 0.0;
};

// The race-model bound at whole milliseconds: each condition's table read at t less its
// shift (the end values outside the table), with a search hint per condition.
class Bound {
 public:
  Bound(const Distribution& x, const Distribution& y, double soaX, double soaY)
      : x_(x), y_(y), sX_(RoundShift(soaX)), sY_(RoundShift(soaY)) {}
  double operator()(int t) { return At(x_, t - sX_, hintX_) + At(y_, t - sY_, hintY_); }
  // The bound's rise per millisecond at t (the sum of the conditions' on their segments).
  double Slope(int t) { return SlopeAt(x_, t - sX_, hintX_) + SlopeAt(y_, t - sY_, hintY_); }
  // The first t from 1 to MaxRT where the bound reaches p (MaxRT when it does not), with
  // the bound there and just before.
  BoundStep FirstReaching(double p);

 private:
  // Indices are formed in doubles, so no SOA can overflow them; outside the table the end
  // values are read.
  static double At(const Distribution& g, double index, int& hint) {
    if (index < 0.0) return CdfValue(g, 0, hint);
    if (index > MaxRT) return CdfValue(g, MaxRT, hint);
    return CdfValue(g, static_cast<int>(index), hint);
  }
  static double SlopeAt(const Distribution& g, double index, int& hint) {
    return index < 0.0 || index > MaxRT ? 0.0 : CdfSlope(g, static_cast<int>(index), hint);
  }
  const Distribution& x_;
  const Distribution& y_;
  double sX_, sY_;
  int hintX_ = 0, hintY_ = 0;
};

BoundStep Bound::FirstReaching(double p) {
  Bound& bound = *this;
  const auto step = [&](int t) { return BoundStep{t, bound(t - 1), bound(t)}; };
  const auto remember = [&](BoundStep found) {
    x_.Bound = {&y_,     x_.Tabulations, y_.Tabulations, sX_,    sY_,   p,
                found.t, found.below,    found.here,     hintX_, hintY_};
    return found;
  };
  // The bound never decreases: the first t in a..b reaching p, B(a) < p <= B(b).
  int a = 1, b = MaxRT;
  double va = 0.0, vb = 0.0;
  const Distribution::BoundMemo& last = x_.Bound;
  if (p > 0.0 && p <= 1.0 && last.y == &y_ && last.xTabulation == x_.Tabulations &&
      last.yTabulation == y_.Tabulations && last.sX == sX_ && last.sY == sY_ && last.p < p) {
    // A point above the last one: its crossing is at or after the last one's.
    hintX_ = last.hintX;
    hintY_ = last.hintY;
    if (last.here >= p) return remember({last.t, last.below, last.here});
    a = last.t;
    va = last.here;
    b = MaxRT;
    vb = bound(b);
    if (vb < p) return remember(step(MaxRT));
    // Up by the bound's slope (it is straight between the conditions' values).
    for (int newton = 0; newton < 4 && b - a > 1; ++newton) {
      const double slope = Slope(a);
      if (!(slope > 0.0)) break;
      const int m =
          a + static_cast<int>(std::clamp(CeilOf((p - va) / slope), 1.0, double(b - a - 1)));
      const double vm = bound(m);
      if (vm >= p) {
        b = m;
        vb = vm;
        break;
      }
      a = m;
      va = vm;
    }
  } else {
    // Where one condition's shifted table reaches p, the bound has reached it: the earlier
    // of the two conditions' crossings bounds the search (and is where its hints start).
    int high = MaxRT;
    if (p > 0.0 && p <= 1.0) {
      const Reach rx = quellon::FirstReaching(x_, p), ry = quellon::FirstReaching(y_, p);
      hintX_ = rx.hint;
      hintY_ = ry.hint;
      for (const double at : {rx.t + sX_, ry.t + sY_})
        if (at >= 1.0 && at < high) high = static_cast<int>(at);
    }
    va = bound(1);
    if (va >= p) return remember(step(1));
    b = high;
    vb = bound(b);
    if (vb < p) return remember(step(FirstReachingBySearch(bound, p, b, MaxRT)));
    // Down by the bound's slope.
    for (int newton = 0; newton < 4 && b - a > 1; ++newton) {
      const double slope = Slope(b);
      if (!(slope > 0.0)) break;
      const int m =
          b - static_cast<int>(std::clamp(FloorOf((vb - p) / slope) + 1.0, 1.0, double(b - a - 1)));
      const double vm = bound(m);
      if (vm >= p) {
        b = m;
        vb = vm;
      } else {
        a = m;
        va = vm;
        break;
      }
    }
  }
  // Interpolation on the bracket, halving where that is slow.
  bool halve = false;
  while (b - a > 1) {
    int m;
    if (halve) {
      m = a + (b - a) / 2;
    } else {
      const double along = (p - va) / (vb - va) * (b - a);
      m = a + static_cast<int>(std::clamp(CeilOf(along), 1.0, double(b - a - 1)));
    }
    const int before = b - a;
    const double vm = bound(m);
    if (vm >= p) {
      b = m;
      vb = vm;
    } else {
      a = m;
      va = vm;
    }
    // A step of interpolation that did not halve the bracket is followed by one of halving.
    halve = !halve && 2 * (b - a) > before;
  }
  return remember(b - a == 1 ? BoundStep{b, va, vb} : step(b));
}

BoundStep StepAt(Distribution& distX, Distribution& distY, double soaX, double soaY, double p) {
  return Bound(distX, distY, soaX, soaY).FirstReaching(p);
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
