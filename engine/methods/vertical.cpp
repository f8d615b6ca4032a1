#include "methods/vertical.h"

#include <algorithm>
#include <cmath>

#include "core/analysis_log.h"
#include "core/analysis_work.h"
#include "core/percentiles.h"
#include "methods/permutation.h"

namespace quellon {

double QuantileType4(const std::vector<double>& sorted, double p) {
  const std::size_t n = sorted.size();
  if (n == 0) return std::nan("");
  const double np = static_cast<double>(n) * p;
  if (np < 1.0) return sorted.front();
  if (np >= static_cast<double>(n)) return sorted.back();
  const auto j = static_cast<std::size_t>(std::floor(np));  // 1 <= j < n
  const double g = np - static_cast<double>(j);
  return sorted[j - 1] + g * (sorted[j] - sorted[j - 1]);
}

double DefectiveCdf(const std::vector<double>& sorted, double presented, double t) {
  if (presented <= 0) return 0.0;
  const auto atOrBelow = std::upper_bound(sorted.begin(), sorted.end(), t) - sorted.begin();
  return static_cast<double>(atOrBelow) / presented;
}

// Why the catch trials enter as they do. Fast guesses are time-locked to the trial's onset
// and equally likely in every condition and in catch trials, so condition c's defective CDF
// holds them alongside the responses to its targets; the catch trials' CDF F_C estimates
// the guesses alone (Eriksen 1988). Subtracting them from each condition, the race model
// inequality for the responses to the targets reads, with X presented at SOA X and Y at SOA Y
// (X and Y shifted as the bound shifts them):
//   F_XY(t) - F_C(t) <= [F_X(t - sX) - F_C(t - sX)] + [F_Y(t - sY) - F_C(t - sY)],
// that is d(t) = F_XY(t) - F_X'(t) - F_Y'(t) + F_C(t - sX) + F_C(t - sY) - F_C(t) <= 0.
// With sX = 0 the F_C(t) terms cancel and it is Gondan & Heckel's (2008)
//   F_XY(t) + F_C(t - sY) <= F_X(t) + F_Y(t - sY).
void VerticalDifferences(const VerticalSubject& subject, const std::vector<double>& points,
                         double soaX, double soaY, std::vector<double>& times,
                         std::vector<double>& d) {
  std::vector<double> pooled;
  pooled.reserve(subject.x.size() + subject.y.size() + subject.xy.size());
  pooled.insert(pooled.end(), subject.x.begin(), subject.x.end());
  pooled.insert(pooled.end(), subject.y.begin(), subject.y.end());
  pooled.insert(pooled.end(), subject.xy.begin(), subject.xy.end());
  std::sort(pooled.begin(), pooled.end());
  const double nX = static_cast<double>(subject.x.size()) + subject.omittedX;
  const double nY = static_cast<double>(subject.y.size()) + subject.omittedY;
  const double nXY = static_cast<double>(subject.xy.size()) + subject.omittedXY;
  const double nC = static_cast<double>(subject.catchTrials.size()) + subject.omittedCatch;
  times.assign(points.size(), 0.0);
  d.assign(points.size(), 0.0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double t = QuantileType4(pooled, points[k]);
    times[k] = t;
    double dk = DefectiveCdf(subject.xy, nXY, t) - DefectiveCdf(subject.x, nX, t) -
                DefectiveCdf(subject.y, nY, t);
    if (nC > 0) {
      dk += DefectiveCdf(subject.catchTrials, nC, t - soaX) +
            DefectiveCdf(subject.catchTrials, nC, t - soaY) -
            DefectiveCdf(subject.catchTrials, nC, t);
    }
    d[k] = dk;
  }
}

std::vector<double> VerticalPoints(const VerticalSettings& settings) {
  std::vector<double> points;
  if (!(settings.step > 0) || !(settings.low <= settings.high)) return points;
  for (int k = 0;; ++k) {
    // Rounded to 12 decimals, so 0.05 + 2 x 0.05 is 0.15 and not 0.15000000000000002.
    const double p = std::round((settings.low + k * settings.step) * 1e12) / 1e12;
    if (p > settings.high + 1e-9 * std::max(1.0, std::abs(settings.high))) break;
    points.push_back(std::min(p, settings.high));
    // One point beyond the limit tells a caller that the settings ask for too many.
    if (points.size() > MaxVerticalPoints) break;
  }
  return points;
}

void ComputeSubjectVertical(AnalysisWork& state, int s) {
  VerticalResult& v = state.Vertical;
  auto sample = [](const Distribution& dist, double shift) {
    std::vector<double> values(dist.Values + 1, dist.Values + 1 + dist.NValues);
    if (shift != 0.0)
      for (double& value : values) value += shift;
    return values;
  };
  const double sX = RoundShift(state.SOAX), sY = RoundShift(state.SOAY);
  VerticalSubject subject;
  subject.x = sample(state.DistX, sX);
  subject.y = sample(state.DistY, sY);
  subject.xy = sample(state.DistXY, 0.0);
  subject.omittedX = state.Omissions[0];
  subject.omittedY = state.Omissions[1];
  subject.omittedXY = state.Omissions[2];
  subject.catchTrials = state.CatchTrials;
  std::sort(subject.catchTrials.begin(), subject.catchTrials.end());
  subject.omittedCatch = state.CatchOmissions;
  if (!subject.catchTrials.empty() || subject.omittedCatch > 0) ++v.catchSubjects;
  if (static_cast<int>(v.times.size()) < s) {
    v.times.resize(static_cast<std::size_t>(s));
    v.d.resize(static_cast<std::size_t>(s));
  }
  VerticalDifferences(subject, v.p, sX, sY, v.times[static_cast<std::size_t>(s) - 1],
                      v.d[static_cast<std::size_t>(s) - 1]);
}

void FinishVerticalTest(AnalysisWork& state, AnalysisLog& log) {
  VerticalResult& v = state.Vertical;
  const int n = static_cast<int>(v.d.size());
  const std::size_t points = v.p.size();
  v.meanTime.assign(points, 0.0);
  v.meanD.assign(points, 0.0);
  v.t.assign(points, 0.0);
  v.pFwer.assign(points, 1.0);
  if (n == 0) return;
  // Per point the subjects' d, contiguous.
  std::vector<std::vector<double>> d(points, std::vector<double>(static_cast<std::size_t>(n)));
  for (std::size_t k = 0; k < points; ++k) {
    double time = 0, dSum = 0;
    for (int s = 0; s < n; ++s) {
      d[k][static_cast<std::size_t>(s)] = v.d[static_cast<std::size_t>(s)][k];
      time += v.times[static_cast<std::size_t>(s)][k];
      dSum += v.d[static_cast<std::size_t>(s)][k];
    }
    v.meanTime[k] = time / n;
    v.meanD[k] = dSum / n;
  }
  if (n < 2 || points == 0) {
    // One subject: the t of each point, nothing to permute.
    for (std::size_t k = 0; k < points; ++k) v.t[k] = MaxTPointT(d[k]);
    v.ran = true;
    return;
  }
  const MaxTTest test = RunMaxTTest(d, v.settings.permutations, v.settings.seed, log);
  v.t = test.t;
  if (test.cancelled) {
    log.Report({MessageCode::VerticalCancelled, -1, "", -1,
                "The vertical test was cancelled; the report has no vertical test section."});
    v.ran = false;
    return;
  }
  v.exact = test.exact;
  v.signVectors = test.signVectors;
  v.pFwer = test.p;
  v.overallP = 1.0;
  for (double p : v.pFwer) v.overallP = std::min(v.overallP, p);
  v.ran = true;
}

}  // namespace quellon
