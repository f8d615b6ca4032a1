/*
 * Computes a capacity statistic and curve for one subject from three samples, then pools the
 * subjects' statistics into one group value. ComputeSubjectCapacity copies the tabulated samples,
 * applies the shifts and stores both results in state.Capacity.Subjects, the kind of list
 * StoufferZ later sums. The test and the curve each make their own Merge walk, which relies on
 * ascending input. Sums are carried in long double and rounded to double at the end.
 */
#include "engine/capacity_test.h"

#include <algorithm>
#include <cmath>

#include "engine/percentiles.h"
#include "engine/run_state.h"

namespace quellon {

namespace {

using Ext = long double;

// Walks the distinct values of three sorted samples in ascending order, giving for each
// value the counts at or above it (n) and the values equal to it (d) per sample.
template <class Visit>
void Merge(const std::vector<double>* samples[3], Visit visit) {
  std::size_t at[3] = {0, 0, 0};
  for (;;) {
    double v = INFINITY;
    // Ends the walk by exhaustion of the samples, not by the value of v.
    bool any = false;
    for (int k = 0; k < 3; ++k) {
      if (at[k] < samples[k]->size()) {
        v = std::min(v, (*samples[k])[at[k]]);
        any = true;
      }
    }
    if (!any) return;
    long long n[3], d[3];
    for (int k = 0; k < 3; ++k) {
      const std::vector<double>& a = *samples[k];
      // at[k] values lie below v, so the rest are at or above it: for {300, 300, 400}, v = 300
      // gives n = 3, d = 2, and v = 400 gives n = 1, d = 1.
      n[k] = static_cast<long long>(a.size() - at[k]);
      std::size_t e = at[k];
      while (e < a.size() && a[e] == v) ++e;
      d[k] = static_cast<long long>(e - at[k]);
      at[k] = e;
    }
    visit(v, n, d);
  }
}

}  // namespace

CapacityStatistic UcipTest(const std::vector<double>& z, const std::vector<double>& x,
                           const std::vector<double>& y) {
  const std::vector<double>* samples[3] = {&z, &x, &y};
  Ext numer = 0, var = 0;
  Merge(samples, [&](double, const long long n[3], const long long d[3]) {
    const Ext total = static_cast<Ext>(n[0] + n[1] + n[2]);
    const Ext w = static_cast<Ext>(n[0]) * static_cast<Ext>(n[1] + n[2]) / total;
    for (int k = 0; k < 3; ++k) {
      // An exhausted sample has n[k] = 0, and dividing by it would turn the sums into NaN.
      if (d[k] == 0) continue;
      const Ext term = w / static_cast<Ext>(n[k]);
      numer += (k == 0 ? 1 : -1) * static_cast<Ext>(d[k]) * term;
      var += static_cast<Ext>(d[k]) * term * term;
    }
  });
  CapacityStatistic s;
  // The variance stays 0 when Z is empty or X and Y both are, as w is then 0 throughout; s keeps
  // its defaults.
  if (var > 0) {
    s.Z = static_cast<double>(numer / std::sqrt(var));
    s.P = TwoSidedNormalP(s.Z);
  }
  return s;
}

std::vector<CapacityPoint> CapacityCoefficient(const std::vector<double>& z,
                                               const std::vector<double>& x,
                                               const std::vector<double>& y,
                                               std::size_t maxPoints) {
  const std::vector<double>* samples[3] = {&z, &x, &y};
  std::vector<CapacityPoint> all;
  Ext h[3] = {0, 0, 0};
  Merge(samples, [&](double v, const long long n[3], const long long d[3]) {
    for (int k = 0; k < 3; ++k)
      if (d[k] > 0) h[k] += static_cast<Ext>(d[k]) / static_cast<Ext>(n[k]);
    const Ext single = h[1] + h[2];
    // Values before the first Z, or before the first X or Y, give no point, which also keeps the
    // divisor above 0.
    if (single > 0 && h[0] > 0) all.push_back({v, static_cast<double>(h[0] / single)});
  });
  if (all.size() <= maxPoints || maxPoints < 2) return all;
  std::vector<CapacityPoint> kept;
  kept.reserve(maxPoints);
  // Integer division spreads the indices and keeps both ends: 11 points cut to 4 keep 0, 3, 6 and
  // 10.
  for (std::size_t k = 0; k < maxPoints; ++k)
    kept.push_back(all[k * (all.size() - 1) / (maxPoints - 1)]);
  return kept;
}

double TwoSidedNormalP(double z) {
  return static_cast<double>(std::erfc(std::fabs(static_cast<Ext>(z)) / std::sqrt(2.0L)));
}

std::string_view CapacityWord(const CapacityStatistic& s) {
  if (s.P < 0.05 && s.Z > 0) return "super capacity";
  if (s.P < 0.05 && s.Z < 0) return "limited capacity";
  return "unlimited capacity";
}

void ComputeSubjectCapacity(RunState& state, int s) {
  auto sample = [](const TDistribution& dist, double shift) {
    // Values are sorted by the tabulation; the shift keeps the order.
    std::vector<double> v(dist.Values + 1, dist.Values + 1 + dist.NValues);
    if (shift != 0.0)
      for (double& value : v) value += shift;
    return v;
  };
  const std::vector<double> z = sample(state.DistZ, 0.0);
  const std::vector<double> x = sample(state.DistX, RoundShift(state.SOAX));
  const std::vector<double> y = sample(state.DistY, RoundShift(state.SOAY));
  // s counts from 1. The list only grows, so computing a subject again overwrites its entry.
  if (static_cast<int>(state.Capacity.Subjects.size()) < s) state.Capacity.Subjects.resize(s);
  CapacitySubject& subject = state.Capacity.Subjects[s - 1];
  subject.Test = UcipTest(z, x, y);
  subject.Curve = CapacityCoefficient(z, x, y);
}

CapacityStatistic StoufferZ(const std::vector<CapacitySubject>& subjects) {
  CapacityStatistic group;
  if (subjects.empty()) return group;
  Ext sum = 0;
  for (const CapacitySubject& s : subjects) sum += s.Test.Z;
  // Four subjects with Z of 1, 2, 1.5 and 1.5 give 6 / 2 = 3.
  group.Z = static_cast<double>(sum / std::sqrt(static_cast<Ext>(subjects.size())));
  group.P = TwoSidedNormalP(group.Z);
  return group;
}

}  // namespace quellon
