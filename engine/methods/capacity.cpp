#include "methods/capacity.h"

#include <algorithm>
#include <cmath>

#include "core/analysis_work.h"
#include "core/extended.h"
#include "core/percentiles.h"

namespace quellon {

namespace {

using Ext = Extended;

// A sorted sample, each value shifted by a whole number of ms (which keeps the order).
struct SortedSample {
  const double* values;
  std::size_t size;
  double shift;
  double At(std::size_t i) const { return values[i] + shift; }
};

// The one pass over the three samples (Z, X, Y) that both the test and the coefficient need:
// for each distinct value in ascending order, the counts at or above it (n) and the values
// equal to it (d) per sample.
template <class Visit>
void Merge(const SortedSample (&samples)[3], Visit visit) {
  std::size_t at[3] = {0, 0, 0};
  for (;;) {
    double v = INFINITY;
    for (int k = 0; k < 3; ++k)
      if (at[k] < samples[k].size) v = std::min(v, samples[k].At(at[k]));
    if (v == INFINITY) return;
    std::size_t n[3], d[3];
    for (int k = 0; k < 3; ++k) {
      const SortedSample& a = samples[k];
      n[k] = a.size - at[k];
      std::size_t e = at[k];
      while (e < a.size && a.At(e) == v) ++e;
      d[k] = e - at[k];
      at[k] = e;
    }
    visit(v, n, d);
  }
}

// The test and the coefficient of one subject in one merge. The test's sums are carried in
// extended precision, their terms in double; the curve keeps at most `maxPoints` points, evenly
// spread over the distinct values, the last one always.
CapacitySubject Capacity(const SortedSample (&samples)[3], std::size_t maxPoints) {
  Ext numer = 0, var = 0;
  double h[3] = {0, 0, 0};
  const std::size_t values = samples[0].size + samples[1].size + samples[2].size;
  const std::size_t stride =
      maxPoints >= 2 && values > maxPoints ? (values + maxPoints - 2) / (maxPoints - 1) : 1;
  CapacitySubject subject;
  subject.curve.reserve(std::min(values, maxPoints) + 1);
  std::size_t index = 0;
  CapacityPoint last{0, 0};
  bool pending = false;
  Merge(samples, [&](double v, const std::size_t n[3], const std::size_t d[3]) {
    const double w = static_cast<double>(n[0]) * static_cast<double>(n[1] + n[2]) /
                     static_cast<double>(n[0] + n[1] + n[2]);
    for (int k = 0; k < 3; ++k) {
      if (d[k] == 0) continue;
      const double inverse = 1.0 / static_cast<double>(n[k]);
      const double term = w * inverse;
      const double count = static_cast<double>(d[k]);
      numer += static_cast<Ext>(k == 0 ? count * term : -count * term);
      var += static_cast<Ext>(count * term * term);
      h[k] += count * inverse;
    }
    const double single = h[1] + h[2];
    if (single > 0 && h[0] > 0) {
      last = {v, h[0] / single};
      pending = index % stride != 0;
      if (!pending) subject.curve.push_back(last);
      ++index;
    }
  });
  if (pending) subject.curve.push_back(last);
  if (var > 0) {
    subject.test.z = static_cast<double>(numer / Sqrt(var));
    subject.test.p = TwoSidedNormalP(subject.test.z);
  }
  return subject;
}

// The AND design (both targets must be detected), with the cumulative reverse hazards
// K(t) = ln F(t), estimated as K(t) = -sum over values t_j > t of 1 / G(t_j), G(t_j) the count
// of the sample's values at or below t_j: C_AND(t) = (K_X(t) + K_Y(t)) / K_XY(t), and the
// UCIP-AND test with W(t_j) = G_XY (G_X + G_Y) / (G_XY + G_X + G_Y) at each value:
// z = [-sum_XY W / G_XY + sum_X W / G_X + sum_Y W / G_Y] / sqrt(sum of (W / G)^2), every value
// of every sample one term (tied values each once), as the OR test counts them.
CapacitySubject CapacityAnd(const SortedSample (&samples)[3], std::size_t maxPoints) {
  Ext numer = 0, var = 0;
  struct Step {
    double v;
    double increment[3];  // d / G of each sample at this value
  };
  std::vector<Step> steps;
  double total[3] = {0, 0, 0};
  Merge(samples, [&](double v, const std::size_t n[3], const std::size_t d[3]) {
    double g[3];
    for (int k = 0; k < 3; ++k)
      g[k] = static_cast<double>(samples[k].size - n[k] + d[k]);  // values at or below v
    const double sum = g[0] + g[1] + g[2];
    const double w = sum > 0 ? g[0] * (g[1] + g[2]) / sum : 0.0;
    Step step{v, {0, 0, 0}};
    for (int k = 0; k < 3; ++k) {
      if (d[k] == 0) continue;
      const double inverse = 1.0 / g[k];
      const double term = w * inverse;
      const double count = static_cast<double>(d[k]);
      numer += static_cast<Ext>(k == 0 ? -count * term : count * term);
      var += static_cast<Ext>(count * term * term);
      step.increment[k] = count * inverse;
      total[k] += step.increment[k];
    }
    steps.push_back(step);
  });
  CapacitySubject subject;
  // K(t) at each value: minus the increments above it.
  std::vector<CapacityPoint> curve;
  double through[3] = {0, 0, 0};
  for (const Step& step : steps) {
    for (int k = 0; k < 3; ++k) through[k] += step.increment[k];
    const double kXY = -(total[0] - through[0]);
    const double kSingle = -(total[1] - through[1]) - (total[2] - through[2]);
    if (kXY < 0 && kSingle < 0) curve.push_back({step.v, kSingle / kXY});
  }
  const std::size_t stride = maxPoints >= 2 && curve.size() > maxPoints
                                 ? (curve.size() + maxPoints - 2) / (maxPoints - 1)
                                 : 1;
  for (std::size_t i = 0; i < curve.size(); ++i)
    if (i % stride == 0 || i + 1 == curve.size()) subject.curve.push_back(curve[i]);
  if (var > 0) {
    subject.test.z = static_cast<double>(numer / Sqrt(var));
    subject.test.p = TwoSidedNormalP(subject.test.z);
  }
  return subject;
}

SortedSample Of(const std::vector<double>& v) {
  return {v.data(), v.size(), 0.0};
}

}  // namespace

CapacityStatistic UcipTest(const std::vector<double>& z, const std::vector<double>& x,
                           const std::vector<double>& y) {
  const SortedSample samples[3] = {Of(z), Of(x), Of(y)};
  return Capacity(samples, 0).test;
}

CapacityStatistic UcipAndTest(const std::vector<double>& z, const std::vector<double>& x,
                              const std::vector<double>& y) {
  const SortedSample samples[3] = {Of(z), Of(x), Of(y)};
  return CapacityAnd(samples, 0).test;
}

std::vector<CapacityPoint> AndCapacityCoefficient(const std::vector<double>& z,
                                                  const std::vector<double>& x,
                                                  const std::vector<double>& y,
                                                  std::size_t maxPoints) {
  const SortedSample samples[3] = {Of(z), Of(x), Of(y)};
  return CapacityAnd(samples, maxPoints).curve;
}

std::vector<CapacityPoint> CapacityCoefficient(const std::vector<double>& z,
                                               const std::vector<double>& x,
                                               const std::vector<double>& y,
                                               std::size_t maxPoints) {
  const SortedSample samples[3] = {Of(z), Of(x), Of(y)};
  return Capacity(samples, maxPoints).curve;
}

double TwoSidedNormalP(double z) {
  return static_cast<double>(Erfc(Fabs(static_cast<Ext>(z)) / Sqrt(static_cast<Ext>(2))));
}

void ComputeSubjectCapacity(AnalysisWork& state, int s) {
  // The tabulation left each sample sorted in Values[1..NValues].
  auto sample = [](const Distribution& dist, double shift) {
    return SortedSample{dist.Values + 1, static_cast<std::size_t>(dist.NValues), shift};
  };
  const SortedSample samples[3] = {sample(state.DistXY, 0.0),
                                   sample(state.DistX, RoundShift(state.SOAX)),
                                   sample(state.DistY, RoundShift(state.SOAY))};
  std::vector<CapacitySubject>& subjects = state.Capacity.subjects;
  if (subjects.empty()) subjects.reserve(static_cast<std::size_t>(state.NSubjects));
  if (static_cast<int>(subjects.size()) < s) subjects.resize(static_cast<std::size_t>(s));
  subjects[static_cast<std::size_t>(s) - 1] = state.Capacity.andDesign
                                                  ? CapacityAnd(samples, MaxCurvePoints)
                                                  : Capacity(samples, MaxCurvePoints);
}

CapacityStatistic StoufferZ(const std::vector<CapacitySubject>& subjects) {
  CapacityStatistic group;
  if (subjects.empty()) return group;
  Ext sum = 0;
  for (const CapacitySubject& s : subjects) sum += s.test.z;
  group.z = static_cast<double>(sum / Sqrt(static_cast<Ext>(subjects.size())));
  group.p = TwoSidedNormalP(group.z);
  return group;
}

}  // namespace quellon
