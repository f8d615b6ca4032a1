// Means over subjects, the paired t of Bound minus Z, and the significance rule.
#pragma once

#include <functional>

#include "core/analysis_work.h"
#include "core/extended.h"

namespace quellon {

// The paired t over subjects 1..n of differences whose mean is d (`difference(s)` is subject
// s's difference, sign either way): the sum of squares becomes the SD when positive; with
// no spread t is 1000 d, with one subject 0. The formulas of the report's t-test.
struct PairedT {
  double sd;  // with no spread: the (non-positive) sum of squares left
  double t;
};
PairedT PairedTStatistic(int n, double d, const std::function<Extended(int)>& difference);

// The two-tailed probability of t with n - 1 degrees of freedom, to full relative precision
// also far out in the tails, and the same on every processor. (The significance marks of
// the report use FProbability, as they always have.)
double TwoTailedP(int nSubjects, double t);

// Fills MeanResults, DiffSD and TValues for points 1..NPctiles from SubjectResults.
void ComputeGroupStatistics(AnalysisWork& state);

// Upper-tail probability of the F distribution on m and n degrees of freedom at x.
double FProbability(int m, int n, double x);

// The subject's summary measure: the sum over points where Z < Bound of (Bound - Z) / NPctiles.
double ViolationMeasure(const AnalysisWork& state, int subject);

// Point i is a significant violation: t > 0, more than one subject, and the two-tailed
// probability of t below 0.05.
bool IsSignificant(const AnalysisWork& state, int i);

}  // namespace quellon
