// The race model's lower (Grice) bound: under any race model the redundant condition is at
// least as fast as the faster single condition. Per subject and percentile point the bound is
// min(X + SOA X, Y + SOA Y); a paired t of Z minus the bound over subjects tests it.
#pragma once

#include <vector>

#include "quellon/limits.h"

namespace quellon {

struct AnalysisWork;

struct GriceTable {
  bool ran = false;
  // Indexed from 1 by percentile point.
  std::vector<double> MeanGrice;  // per point, over subjects
  std::vector<double> MeanXY;
  std::vector<double> t;          // paired t of Z - Grice bound
  std::vector<double> p;          // its two-tailed p
  std::vector<bool> Significant;  // t > 0 and p < .05
};

// Subject s's Grice bound at point i, with the SOAs rounded as the bound's table shift
// rounds them.
double GriceBound(const AnalysisWork& state, int s, int i);

// The group test of every point into state.Grice, from SubjectResults.
void ComputeGriceBound(AnalysisWork& state);

}  // namespace quellon
