#include "core/distribution.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/extended.h"

namespace quellon {

void ShellSort(double* values, int n) {
  int g = 2;
  while (2 * g < n) g *= 2;
  for (int h = g - 1; h > 0; h /= 2) {
    for (int j = 1; j <= n - h; ++j) {
      for (int i = j; i >= 1; i -= h) {
        if (values[i + h] < values[i]) {
          const double tmp = values[i];
          values[i] = values[i + h];
          values[i + h] = tmp;
        } else {
          break;
        }
      }
    }
  }
}

namespace {

// The estimate on segment h (Distinct[h] <= t <= Distinct[h + 1]), carried in extended
// precision; the sum of the two counts is formed in integers.
double SegmentValue(const Distribution& dist, int h, double t) {
  const double* D = dist.Distinct;
  const int* f = dist.Freq;
  const int* C = dist.CumFreq;
  using Ext = Extended;
  const Ext rise = static_cast<Ext>(f[h] + f[h + 1]) / 2.0L *
                   (static_cast<Ext>(t) - static_cast<Ext>(D[h])) /
                   (static_cast<Ext>(D[h + 1]) - static_cast<Ext>(D[h]));
  const Ext sum = static_cast<Ext>(C[h - 1]) + static_cast<Ext>(f[h]) / 2.0L + rise;
  return static_cast<double>(sum * (1.0L / static_cast<Ext>(C[dist.NDistinct])));
}

// The first segment whose right end is at or above t (D[1] <= t <= D[ND], ND >= 2), which
// CdfAt's hint reaches when the table is filled from t = 1 upwards: found from `hint` by
// steps, or without one (a value outside 1..ND-1) by halving.
int SegmentOf(const Distribution& dist, double td, int hint) {
  const double* D = dist.Distinct;
  const int ND = dist.NDistinct;
  int h = hint;
  if (h < 1 || h > ND - 1) {
    int lo = 1, hi = ND - 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (D[mid + 1] >= td)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
  // Segment h is t's when D[h + 1] >= t and (h == 1 or D[h] < t): doubling steps from the
  // hint to a bracket, then halving.
  int lo, hi;  // D[lo + 1] < t (or lo = 0), D[hi + 1] >= t
  if (D[h + 1] >= td) {
    if (h == 1 || D[h] < td) return h;
    hi = h;
    lo = 0;
    for (int step = 1; hi - step >= 1; step *= 2) {
      if (D[hi - step + 1] < td) {
        lo = hi - step;
        break;
      }
      hi -= step;
    }
  } else {
    lo = h;
    hi = ND - 1;
    for (int step = 1; lo + step <= ND - 1; step *= 2) {
      if (D[lo + step + 1] >= td) {
        hi = lo + step;
        break;
      }
      lo += step;
    }
  }
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (D[mid + 1] >= td)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

}  // namespace

double CdfAt(Distribution& dist, double t) {
  const double* D = dist.Distinct;
  const int ND = dist.NDistinct;
  if (ND == 0) return 1.0;
  if (t < D[1]) return 0.0;
  if (t > D[ND]) return 1.0;
  if (ND == 1) {
    return static_cast<double>(static_cast<Extended>(dist.Freq[1]) / 2.0L / dist.CumFreq[1]);
  }
  int h = dist.SearchHint;
  while (D[h] > t) --h;
  while (D[h + 1] < t) ++h;
  dist.SearchHint = h;
  return SegmentValue(dist, h, t);
}

double CdfValue(const Distribution& dist, int t, int& hint) {
  if (t <= 0) return 0.0;
  const double* D = dist.Distinct;
  const int ND = dist.NDistinct;
  const double td = t;
  // Outside the sample the table is flat.
  if (ND == 0 || td > D[ND]) return 1.0;
  if (td < D[1]) return 0.0;
  if (ND == 1) {
    return static_cast<double>(static_cast<Extended>(dist.Freq[1]) / 2.0L / dist.CumFreq[1]);
  }
  hint = SegmentOf(dist, td, hint);
  return SegmentValue(dist, hint, td);
}

double CdfValue(const Distribution& dist, int t) {
  int hint = 0;
  return CdfValue(dist, t, hint);
}

double CdfSlope(const Distribution& dist, int t, int& hint) {
  const double* D = dist.Distinct;
  const int ND = dist.NDistinct;
  const double td = t;
  if (ND < 2 || td < D[1] || td > D[ND]) return 0.0;
  const int h = hint = SegmentOf(dist, td, hint);
  return (dist.Freq[h] + dist.Freq[h + 1]) / 2.0 / (D[h + 1] - D[h]) / dist.CumFreq[ND];
}

namespace {

// The first k from 1 to n + 1 for which reaches(k) holds (it holds from some k on), searched
// from `start` outwards by doubling steps, then halving.
template <typename Reaches>
int FirstFrom(int start, int n, Reaches reaches) {
  int lo, hi;  // reaches(hi) holds (or hi = n + 1), reaches(lo) does not (or lo = 0)
  int k = std::clamp(start, 1, n);
  if (reaches(k)) {
    hi = k;
    lo = 0;
    for (int step = 1; hi - step >= 1; step *= 2) {
      if (!reaches(hi - step)) {
        lo = hi - step;
        break;
      }
      hi -= step;
    }
  } else {
    lo = k;
    hi = n + 1;
    for (int step = 1; lo + step <= n; step *= 2) {
      if (reaches(lo + step)) {
        hi = lo + step;
        break;
      }
      lo += step;
    }
  }
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (reaches(mid))
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

}  // namespace

Reach FirstReaching(const Distribution& dist, double p) {
  if (dist.ReachedP == p) return dist.Reached;
  const double* D = dist.Distinct;
  const int* f = dist.Freq;
  const int* C = dist.CumFreq;
  const int ND = dist.NDistinct;
  Reach r;
  if (ND == 0) {
    r = {1, 1.0, 0.0, 0};
  } else {
    // The table is 0 below the smallest value and 1 above the largest, so for 0 < p <= 1 the
    // first t reaching p lies between the first millisecond at or above the smallest value
    // and the first one above the largest.
    const int lo = static_cast<int>(std::clamp(CeilOf(D[1]), 1.0, double{MaxRT}));
    const int hi = static_cast<int>(std::clamp(FloorOf(D[ND]) + 1.0, double(lo), double{MaxRT}));
    // Where the midpoint values M[k] = (C[k-1] + f[k]/2) / N first reach p (in counts): the
    // crossing lies on the segment before; a first guess of t by the segment's line, made
    // exact by a step or two below.
    const double target = p * C[ND];
    const int k =
        FirstFrom(dist.ReachK, ND, [&](int j) { return C[j - 1] + f[j] / 2.0 >= target; });
    dist.ReachK = k;
    int guess = hi;
    int hint = 0;
    if (k == 1) {
      guess = lo;
      hint = 1;
    } else if (k <= ND) {
      const int h = k - 1;
      hint = h;
      const double along = (target - (C[h - 1] + f[h] / 2.0)) / ((f[h] + f[h + 1]) / 2.0);
      const double t = D[h] + along * (D[h + 1] - D[h]);
      guess =
          std::isfinite(t) ? static_cast<int>(std::clamp(CeilOf(t), double(lo), double(hi))) : lo;
    } else {
      hint = ND - 1;
    }
    // The first t in lo..hi with CdfValue(t) >= p (hi when none): the estimate never
    // decreases, so steps from the guess find the t a scan from lo finds.
    int t = guess;
    double here = CdfValue(dist, t, hint), below = CdfValue(dist, t - 1, hint);
    while (t > lo && below >= p) {
      --t;
      here = below;
      below = CdfValue(dist, t - 1, hint);
    }
    while (t < hi && here < p) {
      ++t;
      below = here;
      here = CdfValue(dist, t, hint);
    }
    r = {t, here, below, hint};
  }
  dist.ReachedP = p;
  dist.Reached = r;
  return r;
}

namespace {

// The smallest and largest value when every value is a whole millisecond from 0 to MaxRT
// (a negative zero excluded: only the comparison sort keeps its sign).
bool WholeMilliseconds(const double* values, int n, int& lo, int& hi) {
  lo = MaxRT;
  hi = 0;
  for (int k = 1; k <= n; ++k) {
    const double v = values[k];
    if (!(v >= 0.0 && v <= MaxRT) || v != static_cast<double>(static_cast<int>(v)) ||
        std::signbit(v))
      return false;
    const int ms = static_cast<int>(v);
    lo = std::min(lo, ms);
    hi = std::max(hi, ms);
  }
  return n > 0;
}

}  // namespace

bool TabulateCounted(Distribution& dist, const double* sorted, int* counts, int n) {
  int nd = 0, total = 0;
  for (int i = 0; i < n; ++i) {
    const int count = counts[i];
    if (count == 0) continue;
    counts[i] = 0;
    total += count;
    const double v = sorted[i];
    // Equal entries of the sample are one value.
    if (nd > 0 && dist.Distinct[nd] == v) {
      dist.Freq[nd] += count;
    } else {
      ++nd;
      dist.Distinct[nd] = v;
      dist.Freq[nd] = count;
    }
  }
  dist.NValues = total;
  dist.NDistinct = nd;
  dist.CumFreq[0] = 0;
  for (int d = 1; d <= nd; ++d) dist.CumFreq[d] = dist.CumFreq[d - 1] + dist.Freq[d];
  dist.SearchHint = 1;
  dist.ReachedP = -1.0;
  dist.ReachK = 1;
  ++dist.Tabulations;
  return nd == 0 || dist.Distinct[nd] < MaxRT;
}

bool TabulateDistribution(Distribution& dist) {
  const int n = dist.NValues;
  int nd = 0;
  int lo = 0, hi = 0;
  // Counting pays where the range is not much wider than the sample.
  if (WholeMilliseconds(dist.Values, n, lo, hi) && hi - lo < 8 * n + 64) {
    std::fill(dist.Count + lo, dist.Count + hi + 1, 0);
    for (int k = 1; k <= n; ++k) ++dist.Count[static_cast<int>(dist.Values[k])];
    int k = 1;
    for (int ms = lo; ms <= hi; ++ms) {
      const int count = dist.Count[ms];
      if (count == 0) continue;
      ++nd;
      dist.Distinct[nd] = ms;
      dist.Freq[nd] = count;
      for (const int end = k + count; k < end; ++k) dist.Values[k] = ms;
    }
  } else {
    std::sort(dist.Values + 1, dist.Values + n + 1);
    for (int k = 1; k <= n; ++k) {
      const double v = dist.Values[k];
      if (k == 1 || v != dist.Values[k - 1]) {
        ++nd;
        dist.Freq[nd] = 1;
        dist.Distinct[nd] = v;
      } else {
        ++dist.Freq[nd];
      }
    }
  }
  dist.NDistinct = nd;

  dist.CumFreq[0] = 0;
  for (int k = 1; k <= nd; ++k) dist.CumFreq[k] = dist.CumFreq[k - 1] + dist.Freq[k];
  dist.SearchHint = 1;
  dist.ReachedP = -1.0;
  dist.ReachK = 1;
  ++dist.Tabulations;

  // The table reaches 1.0 at the first millisecond above the largest value; that must be
  // within the table.
  return nd == 0 || dist.Distinct[nd] < MaxRT;
}

}  // namespace quellon
