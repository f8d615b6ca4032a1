// One condition's RT sample for one subject and its CDF on whole milliseconds.
#pragma once

#include <cstdint>

#include "quellon/limits.h"

namespace quellon {

struct Distribution {
  double Values[MaxRT + 1];    // the sample, entries 1..NValues
  double Distinct[MaxRT + 1];  // distinct values, strictly ascending, 1..NDistinct
  // The CDF table, Cdf[t] for t = 0..MaxRT, read through CdfValue. An entry is computed when
  // it is first read after a tabulation (CdfStamp[t] == Generation marks it): a percentile
  // search reads a few dozen of the 30001 entries, so most are never needed.
  double Cdf[MaxRT + 1];
  std::uint32_t CdfStamp[MaxRT + 1];
  std::uint32_t Generation = 0;
  // When the sample's range is narrow enough, TabulateDistribution fills Cdf over it at once
  // (TableFrom..TableTo) and CdfValue reads it without a search or a stamp.
  int TableFrom = 1;
  int TableTo = 0;
  int Freq[MaxRT + 1];     // count of each distinct value
  int Count[MaxRT + 1];    // scratch of the counting sort, by whole millisecond
  int CumFreq[MaxRT + 1];  // running counts, CumFreq[0] = 0
  int NDistinct = 0;
  int NValues = 0;
  int SearchHint = 1;
};

// Sorts values[1..n] ascending in place (Shell sort, increments 2^k - 1).
void ShellSort(double* values, int n);

// Sorts the sample (by counting where every value is a whole millisecond of the tables and
// the range is not much wider than the sample, otherwise by comparison: the same order either
// way) and fills Distinct, Freq, CumFreq and NDistinct; the table of the new
// sample replaces the old one. False when the table cannot reach probability 1.0 by MaxRT
// (a value of MaxRT or more, or one that is not a number). `wholeTable` false computes the
// entries only as they are read (the same values), for a sample read at a few points only.
bool TabulateDistribution(Distribution& dist, bool wholeTable = true);

// The table entry at whole millisecond t (0..MaxRT): 0 at t = 0, and for t >= 1 the value
// CdfAt gives when the table is filled from t = 1 upwards (the estimate, 1.0 above the
// largest value).
double CdfValue(Distribution& dist, int t);

// The CDF estimate at t; moves SearchHint. Called with rising t after SearchHint = 1.
double CdfAt(Distribution& dist, double t);

}  // namespace quellon
