// One condition's RT sample for one subject and its CDF tabulated on whole milliseconds.
#pragma once

#include "engine/limits.h"

namespace quellon {

class Host;

struct TDistribution {
  double Values[MaxRT + 1];    // the sample, entries 1..NValues
  double Distinct[MaxRT + 1];  // distinct values, strictly ascending, 1..NDistinct
  double Cdf[MaxRT + 1];       // Cdf[t] for t = 0..MaxRT
  int Freq[MaxRT + 1];         // count of each distinct value
  int CumFreq[MaxRT + 1];      // running counts, CumFreq[0] = 0
  int NDistinct = 0;
  int NValues = 0;
  int SearchHint = 1;
  // Cdf[OnesFrom..MaxRT] are known to hold 1.0 from an earlier tabulation, so a new one
  // rewrites only the entries that could differ. Not part of the table's meaning.
  int OnesFrom = MaxRT + 1;
};

// Sorts values[1..n] ascending in place (Shell sort, increments 2^k - 1).
void ShellSort(double* values, int n);

// Sorts the sample and fills Distinct, Freq, CumFreq, NDistinct, Cdf and SearchHint.
// A sample that does not reach probability 1.0 by MaxRT shows the fatal message and ends
// the process through the host.
void TabulateDistribution(TDistribution& dist, Host& host);

// The CDF estimate at t; moves SearchHint. Called with rising t after SearchHint = 1.
double CdfAt(TDistribution& dist, double t);

}  // namespace quellon
