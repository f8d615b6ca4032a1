// One condition's RT sample for one subject and its CDF on whole milliseconds.
#pragma once

#include <cmath>
#include <cstdint>

#include "quellon/limits.h"

namespace quellon {

// floor and ceil of a double without the C library's call (the builds target processors
// without a rounding instruction): the same values.
inline double FloorOf(double x) {
  if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return std::floor(x);
  const auto t = static_cast<double>(static_cast<long long>(x));
  return t > x ? t - 1.0 : t;
}
inline double CeilOf(double x) {
  if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return std::ceil(x);
  const auto t = static_cast<double>(static_cast<long long>(x));
  return t < x ? t + 1.0 : t;
}

// Where a table first reaches a probability: the whole millisecond t, the table there and
// just before, and t's segment (a search hint).
struct Reach {
  int t = 1;
  double here = 0.0, below = 0.0;
  int hint = 0;
};

struct Distribution {
  double Values[MaxRT + 1];    // the sample, entries 1..NValues
  double Distinct[MaxRT + 1];  // distinct values, strictly ascending, 1..NDistinct
  // The CDF on whole milliseconds is not kept as a table: an analysis reads a few dozen of
  // its 30001 entries, each computed when it is read (CdfValue), with the same value.
  int Freq[MaxRT + 1];     // count of each distinct value
  int Count[MaxRT + 1];    // scratch of the counting sort, by whole millisecond
  int CumFreq[MaxRT + 1];  // running counts, CumFreq[0] = 0
  int NDistinct = 0;
  int NValues = 0;
  int SearchHint = 1;
  // The last FirstReaching, by its probability (the bound reads the conditions' crossings at
  // the point just estimated), and where its search began; reset by a tabulation.
  mutable double ReachedP = -1.0;
  mutable Reach Reached;
  mutable int ReachK = 1;
  // Tabulations of this record so far: what was found from an earlier sample is not used.
  std::uint64_t Tabulations = 0;
  // Where the bound of this record (as X) with another one last reached a probability: a
  // later point's search starts there.
  struct BoundMemo {
    const Distribution* y = nullptr;
    std::uint64_t xTabulation = 0, yTabulation = 0;
    double sX = 0.0, sY = 0.0, p = 0.0;
    int t = 0;
    double below = 0.0, here = 0.0;
    int hintX = 0, hintY = 0;
  };
  mutable BoundMemo Bound;
};

// Sorts values[1..n] ascending in place (Shell sort, increments 2^k - 1).
void ShellSort(double* values, int n);

// Sorts the sample (by counting where every value is a whole millisecond of the tables and
// the range is not much wider than the sample, otherwise by comparison: the same order either
// way) and fills Distinct, Freq, CumFreq and NDistinct. False when the table cannot reach
// probability 1.0 by MaxRT (a value of MaxRT or more, or one that is not a number).
bool TabulateDistribution(Distribution& dist);

// TabulateDistribution of a sample drawn from `sorted` (ascending, no -0), given as how often
// each of its entries was drawn: the same table (Distinct, Freq, CumFreq, NDistinct,
// NValues), in time linear in the sizes; Values, which the table's readers do not read, are
// not written. The counts are left zero for the next draw.
bool TabulateCounted(Distribution& dist, const double* sorted, int* counts, int n);

// The table entry at whole millisecond t (0..MaxRT): 0 at t = 0, and for t >= 1 the value
// CdfAt gives when the table is filled from t = 1 upwards (the estimate, 1.0 above the
// largest value).
double CdfValue(const Distribution& dist, int t);

// The same, starting the search for t's segment at `hint` (a segment from 1; any other value
// finds it by halving), which is left at the segment used: reads near each other cost a
// step or two.
double CdfValue(const Distribution& dist, int t, int& hint);

// The rise of the table per millisecond on t's segment (0 outside the sample).
double CdfSlope(const Distribution& dist, int t, int& hint);

// The first whole millisecond t from 1 to MaxRT with CdfValue(t) >= p (MaxRT when there is
// none), with the table there and before, for 0 < p <= 1: found from the segment where the
// estimate crosses p, which a search from the last one's finds in a few steps.
Reach FirstReaching(const Distribution& dist, double p);

// The CDF estimate at t; moves SearchHint. Called with rising t after SearchHint = 1.
double CdfAt(Distribution& dist, double t);

}  // namespace quellon
