// The RT at which a condition's CDF, or the race-model bound, reaches a percentile point.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis_work.h"
#include "core/distribution.h"

namespace quellon {

class AnalysisLog;

// (i - 0.5) / nPctiles.
double PercentilePoint(int i, int nPctiles);

// The numbers (from 1) of the nPctiles points with low <= point <= high: the points a
// maximum-t test over a range tests.
std::vector<int> PointsInRange(int nPctiles, double low, double high);

// The time at which dist's Cdf reaches p, interpolated between whole milliseconds; nothing
// when p cannot be estimated.
std::optional<double> EstimatePercentile(Distribution& dist, double p);

// The time at which the bound GX(t - sX) + GY(t - sY) reaches p, the SOAs rounded half to
// even; nothing when p cannot be estimated.
std::optional<double> EstimateBoundPercentile(Distribution& distX, Distribution& distY, double soaX,
                                              double soaY, double p);

// The time at which dist's Cdf reaches p, interpolated between whole milliseconds; 0.0 and
// ErrorCode 2 (with its message) when p cannot be estimated.
double DistributionPercentile(AnalysisWork& state, AnalysisLog& log, Distribution& dist,
                              int subject, std::string_view conditionName, double p);

// The time at which the bound GX(t - sX) + GY(t - sY) reaches p, with the SOAs of the run
// rounded half to even; 0.0 and ErrorCode 3 when p cannot be estimated.
double BoundPercentile(AnalysisWork& state, AnalysisLog& log, int subject, Distribution& distX,
                       Distribution& distY, double p);

// An SOA rounded to whole milliseconds, an exact half to the even neighbour.
double RoundShift(double soa);

}  // namespace quellon
