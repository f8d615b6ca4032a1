#include "engine/distribution.h"

#include <string>

#include "engine/host.h"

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

double CdfAt(TDistribution& dist, double t) {
  const double* D = dist.Distinct;
  const int* f = dist.Freq;
  const int* C = dist.CumFreq;
  const int ND = dist.NDistinct;
  if (ND == 0) return 1.0;
  if (t < D[1]) return 0.0;
  if (t > D[ND]) return 1.0;
  const int N = C[ND];
  if (ND == 1) return static_cast<double>(static_cast<long double>(f[1]) / 2.0L / N);

  int h = dist.SearchHint;
  while (D[h] > t) --h;
  while (D[h + 1] < t) ++h;
  dist.SearchHint = h;

  // Carried in extended precision; the sum of the two counts is formed in integers.
  const long double rise = static_cast<long double>(f[h] + f[h + 1]) / 2.0L *
                           (static_cast<long double>(t) - static_cast<long double>(D[h])) /
                           (static_cast<long double>(D[h + 1]) - static_cast<long double>(D[h]));
  const long double sum =
      static_cast<long double>(C[h - 1]) + static_cast<long double>(f[h]) / 2.0L + rise;
  return static_cast<double>(sum * (1.0L / static_cast<long double>(N)));
}

void TabulateDistribution(TDistribution& dist, Host& host) {
  const int n = dist.NValues;
  ShellSort(dist.Values, n);

  int nd = 0;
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
  dist.NDistinct = nd;

  dist.CumFreq[0] = 0;
  for (int k = 1; k <= nd; ++k) dist.CumFreq[k] = dist.CumFreq[k - 1] + dist.Freq[k];

  dist.Cdf[0] = 0.0;
  dist.SearchHint = 1;
  // Cdf[1..t] get the values CdfAt gives for t = 1, 2, ... until the first 1.0 (or MaxRT).
  // For two or more distinct values they are computed segment by segment: the same
  // operations in the same order, with what stays fixed along a segment taken once.
  int t = 1;
  if (nd >= 2) {
    const double* D = dist.Distinct;
    for (; t < MaxRT && t < D[1]; ++t) dist.Cdf[t] = 0.0;
    const long double perValue = 1.0L / static_cast<long double>(dist.CumFreq[nd]);
    for (int h = 1; h < nd && t <= MaxRT; ++h) {
      const double right = D[h + 1];
      if (t > right || t < D[h]) continue;  // no whole millisecond left in this segment
      const long double base = static_cast<long double>(dist.CumFreq[h - 1]) +
                               static_cast<long double>(dist.Freq[h]) / 2.0L;
      const long double halfSum = static_cast<long double>(dist.Freq[h] + dist.Freq[h + 1]) / 2.0L;
      const long double left = D[h];
      const long double width = static_cast<long double>(right) - left;
      for (; t <= right && t <= MaxRT; ++t) {
        dist.Cdf[t] = static_cast<double>(
            (base + halfSum * (static_cast<long double>(t) - left) / width) * perValue);
      }
      dist.SearchHint = h;
    }
    if (t > MaxRT) {
      t = MaxRT;  // the segments ran to the end of the table
    } else {
      // Either the first millisecond above the largest value, or the end of the table
      // still below the smallest one.
      dist.Cdf[t] = t > D[nd] ? 1.0 : 0.0;
    }
  } else {
    for (;; ++t) {
      dist.Cdf[t] = CdfAt(dist, static_cast<double>(t));
      if (dist.Cdf[t] >= 1.0 || t == MaxRT) break;
    }
  }
  const double last = dist.Cdf[t];

  if (last < 1.0) {
    dist.OnesFrom = MaxRT + 1;  // every entry was just overwritten with a value below 1.0
    host.ShowMessage(
        "Fatal Error: Halting because tabulation routine failed to reach cumulative "
        "probability of 1.0.  This happens because data values exceed the assumed maximum "
        "of " +
        std::to_string(MaxRT) +
        ". One solution is to rescore your data with any linear transformation to bring "
        "them into the range between 1 and this maximum.");
    host.EndProcess(1);
  }

  // Entries from OnesFrom on still hold 1.0 from an earlier tabulation of this record,
  // so only the gap between this table's top and there needs writing.
  for (int u = t + 1; u < dist.OnesFrom && u <= MaxRT; ++u) dist.Cdf[u] = 1.0;
  dist.OnesFrom = t;
}

}  // namespace quellon
