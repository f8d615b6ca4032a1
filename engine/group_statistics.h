// Means over subjects, the paired t of Bound minus Z, and the significance rule.
#pragma once

#include "engine/run_state.h"

namespace quellon {

// Fills MeanResults, DiffSD and TValues for points 1..NPctiles from SubjectResults.
void ComputeGroupStatistics(RunState& state);

// Upper-tail probability of the F distribution on m and n degrees of freedom at x.
double FProbability(int m, int n, double x);

// Point i is a significant violation: t > 0, more than one subject, and the two-tailed
// probability of t below 0.05.
bool IsSignificant(const RunState& state, int i);

}  // namespace quellon
