#include "core/group_statistics.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace quellon {

// Intermediate arithmetic is carried in extended precision and rounded to double wherever
// a value is stored; that decides the last digit of a report value lying on a tie.
using Ext = Extended;

PairedT PairedTStatistic(int n, double d, const std::function<Extended(int)>& difference) {
  double ss = 0.0;
  for (int s = 1; s <= n; ++s) {
    const Ext diff = difference(s);
    ss = static_cast<double>(static_cast<Ext>(ss) + diff * diff);
  }
  ss = static_cast<double>(static_cast<Ext>(ss) -
                           static_cast<Ext>(n) * static_cast<Ext>(d) * static_cast<Ext>(d));
  PairedT result{ss, 0.0};
  if (n <= 1) {
    result.t = 0.0;
  } else if (ss > 0.0) {
    result.sd = static_cast<double>(Sqrt(static_cast<Ext>(ss) / static_cast<Ext>(n - 1)));
    result.t = static_cast<double>(static_cast<Ext>(d) / static_cast<Ext>(result.sd) *
                                   Sqrt(static_cast<Ext>(n)));
  } else {
    result.t = static_cast<double>(1000.0L * static_cast<Ext>(d));
  }
  return result;
}

double TwoTailedP(int nSubjects, double t) {
  const int nu = nSubjects - 1;
  if (nu <= 0 || !(t * t > 0.0)) return 1.0;
  // With c^2 = nu / (nu + t^2) and s^2 = 1 - c^2, the probability below |t| is a finite
  // series in c^2 whose infinite continuation sums to exactly 1; the probability above is
  // therefore that continuation, a sum of positive terms. Summed directly it keeps its full
  // relative precision for small p, where 1 minus the finite series cancels and its last
  // digits would depend on the processor's arctangent. Only arithmetic and square roots
  // are used, so every processor gives the same bits. The terms fall by about c^2 each;
  // only for t near 0 (s^2 < 1/1000, p above 0.5) would that take too long, and there the
  // finite series has nothing to cancel.
  const Ext t2 = static_cast<Ext>(t) * static_cast<Ext>(t);
  const Ext c2 = static_cast<Ext>(nu) / (static_cast<Ext>(nu) + t2);
  const Ext s2 = t2 / (static_cast<Ext>(nu) + t2);
  if (s2 < 1e-3L) return FProbability(1, nu, t * t);
  const Ext s = Sqrt(s2);
  const bool odd = nu % 2 == 1;
  // Term j: even nu, (2j-1)!!/(2j)!! c^(2j); odd nu, (2j)!!/(2j+1)!! c^(2j+1). The sum runs
  // from j = nu/2 (even) or (nu-1)/2 (odd).
  const int first = odd ? (nu - 1) / 2 : nu / 2;
  Ext term = odd ? Sqrt(c2) : Ext(1);
  for (int j = 1; j <= first; ++j)
    term *= odd ? c2 * (2 * j) / (2 * j + 1) : c2 * (2 * j - 1) / (2 * j);
  Ext sum = 0.0L;
  // Stop when what is left after the term, less than term / s^2, cannot change the sum.
  for (int j = first; term > sum * s2 * 1e-21L && j < first + 100000; ++j) {
    sum += term;
    term *= odd ? c2 * (2 * j + 2) / (2 * j + 3) : c2 * (2 * j + 1) / (2 * j + 2);
  }
  const Ext p = odd ? 2.0L / ExtendedPi() * s * sum : s * sum;
  return static_cast<double>(p);
}

void ComputeGroupStatistics(AnalysisWork& state) {
  const int n = state.NSubjects;
  for (int i = 1; i <= state.NPctiles; ++i) {
    PointValues& mean = state.MeanResults[i];
    for (double PointValues::*const field :
         {&PointValues::x, &PointValues::y, &PointValues::xy, &PointValues::bound}) {
      double sum = 0.0;
      for (int s = 1; s <= n; ++s)
        sum = static_cast<double>(static_cast<Ext>(sum) +
                                  static_cast<Ext>(state.SubjectResults[s][i].*field));
      mean.*field = static_cast<double>(static_cast<Ext>(sum) / static_cast<Ext>(n));
    }

    const double d = static_cast<double>(static_cast<Ext>(mean.bound) - static_cast<Ext>(mean.xy));
    const PairedT test = PairedTStatistic(n, d, [&](int s) {
      const PointValues& r = state.SubjectResults[s][i];
      return static_cast<Ext>(r.xy) - static_cast<Ext>(r.bound);
    });
    state.DiffSD[i] = test.sd;
    state.TValues[i] = test.t;
  }
}

double FProbability(int m, int n, double xValue) {
  const Ext x = xValue;
  if (!(x > 0) || m <= 0 || n <= 0) return 1.0;
  const int a = m % 2 == 1 ? 1 : 2;
  int b = n % 2 == 1 ? 1 : 2;
  const Ext w = static_cast<Ext>(m) * x / static_cast<Ext>(n);
  Ext z = 1.0L / (1.0L + w);
  Ext p, d;
  if (a == 1 && b == 1) {
    p = Sqrt(w);
    const Ext y = 1.0L / ExtendedPi();
    d = z * y / p;
    p = 2.0L * y * Atan(p);
  } else if (a == 1) {
    p = Sqrt(z * w);
    d = 0.5L * p * z / w;
  } else if (b == 1) {
    p = Sqrt(z);
    d = 0.5L * z * p;
    p = 1.0L - p;
  } else {
    d = z * z;
    p = z * w;
  }
  Ext y = 2.0L * w / z;
  for (int j = b + 2; j <= n; j += 2) {
    d = (1.0L + static_cast<Ext>(a) / static_cast<Ext>(j - 2)) * z * d;
    p = a == 1 ? p + y * d / static_cast<Ext>(j - 1) : (w + p) * z;
  }
  y = z * w;
  z = 2.0L / z;
  b = n - 2;
  for (int i = a + 2; i <= m; i += 2) {
    const int j = i + b;
    d = (static_cast<Ext>(j) * y / static_cast<Ext>(i - 2)) * d;
    p = p - d * z / static_cast<Ext>(j);
  }
  return static_cast<double>(1.0L - p);
}

bool IsSignificant(const AnalysisWork& state, int i) {
  const double t = state.TValues[i];
  if (!(t > 0.0)) return false;
  if (state.NSubjects <= 1) return false;
  const double t2 = t * t;
  return FProbability(1, state.NSubjects - 1, t2) < 0.05;
}

double ViolationMeasure(const AnalysisWork& state, int subject) {
  double viol = 0.0;
  for (int i = 1; i <= state.NPctiles; ++i) {
    const PointValues& r = state.SubjectResults[subject][i];
    if (r.xy < r.bound) viol += (r.bound - r.xy) / state.NPctiles;
  }
  return viol;
}

}  // namespace quellon
