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

double CdfValue(Distribution& dist, int t) {
  if (t <= 0) return 0.0;
  if (t >= dist.TableFrom && t <= dist.TableTo) return dist.Cdf[t];
  const double* D = dist.Distinct;
  const int ND = dist.NDistinct;
  const double td = t;
  // Outside the sample the table is flat: no need to look it up.
  if (ND == 0 || td > D[ND]) return 1.0;
  if (td < D[1]) return 0.0;
  if (dist.CdfStamp[t] == dist.Generation) return dist.Cdf[t];
  double value;
  if (ND == 1) {
    value = CdfAt(dist, td);  // the single step at the one value
  } else {
    // Filling from t = 1 upwards, the hint reaches the first segment whose right end is at
    // or above t; a binary search over the right ends finds the same one.
    int lo = 1, hi = ND - 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (D[mid + 1] >= td)
        hi = mid;
      else
        lo = mid + 1;
    }
    value = SegmentValue(dist, lo, td);
  }
  dist.Cdf[t] = value;
  dist.CdfStamp[t] = dist.Generation;
  return value;
}

namespace {

// The smallest and largest value when every value is a whole millisecond from 0 to MaxRT
// (a negative zero excluded: only the comparison sort keeps its sign).
bool WholeMilliseconds(const double* values, int n, int& lo, int& hi) {
  lo = MaxRT;
  hi = 0;
  for (int k = 1; k <= n; ++k) {
    const double v = values[k];
    if (!(v >= 0.0 && v <= MaxRT) || v != std::floor(v) || std::signbit(v)) return false;
    const int ms = static_cast<int>(v);
    lo = std::min(lo, ms);
    hi = std::max(hi, ms);
  }
  return n > 0;
}

}  // namespace

bool TabulateDistribution(Distribution& dist, bool wholeTable) {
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
      std::fill(dist.Values + k, dist.Values + k + count, static_cast<double>(ms));
      k += count;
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

  // Every entry of the old table is stale now.
  if (++dist.Generation == 0) {
    for (std::uint32_t& stamp : dist.CdfStamp) stamp = 0;
    dist.Generation = 1;
  }
  dist.TableFrom = 1;
  dist.TableTo = 0;
  // Over a range not much wider than the sample, the whole table at once: the milliseconds
  // from the smallest to the largest value, each on the segment a search would find (the
  // first whose right end is at or above it), so every entry is the value CdfValue computes.
  if (wholeTable && nd >= 2 && dist.Distinct[nd] < MaxRT) {
    const int from = static_cast<int>(std::max(1.0, std::ceil(dist.Distinct[1])));
    const int to = static_cast<int>(std::floor(dist.Distinct[nd]));
    if (from <= to && to - from < 8 * n + 256) {
      int h = 1;
      for (int t = from; t <= to; ++t) {
        const double td = t;
        while (dist.Distinct[h + 1] < td) ++h;
        dist.Cdf[t] = SegmentValue(dist, h, td);
      }
      dist.TableFrom = from;
      dist.TableTo = to;
    }
  }

  // The table reaches 1.0 at the first millisecond above the largest value; that must be
  // within the table.
  return nd == 0 || dist.Distinct[nd] < MaxRT;
}

}  // namespace quellon
