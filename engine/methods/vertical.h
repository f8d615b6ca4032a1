// The vertical test of the race model inequality at fixed time points (Gondan 2010), with
// defective CDFs over all trials presented (omissions included) and the kill-the-twin
// correction for fast guesses from catch trials (Eriksen 1988; Gondan & Heckel 2008), and the
// maximum-t permutation test over the points.
#pragma once

#include <vector>

#include "quellon/analysis.h"

namespace quellon {

class AnalysisLog;
struct AnalysisWork;

// R's quantile of type 4 of a sorted sample: linear interpolation of the empirical CDF,
// x[j] + (np - j)(x[j+1] - x[j]) with j = floor(np) (1-based); below the first order
// statistic the smallest value, above the last the largest.
double QuantileType4(const std::vector<double>& sorted, double p);

// The empirical CDF at t: responses at or below t over `presented` (responses + omissions).
double DefectiveCdf(const std::vector<double>& sorted, double presented, double t);

// One subject's samples for the test: X and Y already shifted by their SOAs, every sample
// sorted, with their omissions; catch trials unshifted (empty without catch trials).
struct VerticalSubject {
  std::vector<double> x, y, xy, catchTrials;
  double omittedX = 0, omittedY = 0, omittedXY = 0, omittedCatch = 0;
};

// The subject's times t_k (type-4 quantiles of the pooled X', Y', XY responses) and
//   d_k = F_XY(t_k) - F_X'(t_k) - F_Y'(t_k) [+ F_C(t_k - SOA X) + F_C(t_k - SOA Y) - F_C(t_k)],
// the bracket with catch trials.
void VerticalDifferences(const VerticalSubject& subject, const std::vector<double>& points,
                         double soaX, double soaY, std::vector<double>& times,
                         std::vector<double>& d);

// Subject s of the run, from the samples just tabulated (and the omissions and catch trials
// the run holds for it), into state.Vertical.
void ComputeSubjectVertical(AnalysisWork& state, int s);

// The group statistics and the permutation test over the subjects computed; progress and
// cancel through the log as the percentile permutation test does.
void FinishVerticalTest(AnalysisWork& state, AnalysisLog& log);

}  // namespace quellon
