// The working tables of one call of Analyze: each call makes its own, so calls on several
// threads share nothing. The per-point tables are sized per call.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/distribution.h"
#include "methods/capacity.h"
#include "methods/grice_bound.h"
#include "methods/permutation.h"
#include "quellon/limits.h"

namespace quellon {

// Plain data without member initialisers, so the tables of a subject's points cost nothing
// beyond their allocation.
// ErrorCode values.
constexpr int ErrNone = 0;
constexpr int ErrDistributionPercentile = 2;
constexpr int ErrBoundPercentile = 3;
constexpr int ErrIllegalNumber = 4;

struct AnalysisWork {
  int NPctiles = 0;
  double SOAX = 0.0;
  double SOAY = 0.0;
  int NSubjects = 0;
  int ErrorCode = 0;
  // The decimal separator of the numbers in messages and the report.
  std::string DecimalPoint = ".";
  // The subjects' labels when the study has any; empty otherwise.
  std::vector<std::string> SubjectLabels;
  // After a failed analysis: its first cause in words and what helps ("the 0.050
  // percentile of ... cannot be estimated", "fewer percentiles").
  std::string FailureCause;
  std::string FailureHelp;

  Distribution DistX, DistY, DistXY;

  // Indexed from 1 by subject and percentile point, sized by SizeResultTables for
  // NSubjects and NPctiles.
  std::vector<std::vector<PointValues>> SubjectResults;
  std::vector<PointValues> MeanResults;
  std::vector<double> DiffSD;
  std::vector<double> TValues;
  void SizeResultTables() {
    SubjectResults.assign(static_cast<size_t>(NSubjects) + 1,
                          std::vector<PointValues>(static_cast<size_t>(NPctiles) + 1));
    MeanResults.assign(static_cast<size_t>(NPctiles) + 1, {});
    DiffSD.assign(static_cast<size_t>(NPctiles) + 1, 0.0);
    TValues.assign(static_cast<size_t>(NPctiles) + 1, 0.0);
  }

  // The permutation test, when one was asked for.
  PermutationResult Permutation;

  // Further analyses: what was asked for, and their results.
  bool GriceWanted = false;
  bool CapacityWanted = false;
  bool CapacityAndDesign = false;  // the capacity test of an AND task
  GriceTable Grice;                // by ComputeResults
  CapacityResult Capacity;         // by ComputeAllSubjects, while each subject's samples are read
  // The vertical test, when asked for (VerticalWanted with its settings), and what the
  // current subject has beyond its samples: omissions of X, Y, XY, and catch trials (their
  // RTs and their omissions).
  bool VerticalWanted = false;
  VerticalResult Vertical;
  double Omissions[3] = {0, 0, 0};
  std::vector<double> CatchTrials;
  double CatchOmissions = 0;
  // Each participant's own test and the violation area, when asked for (with their
  // settings in Single.settings and Area.settings).
  bool SingleWanted = false;
  SingleResult Single;
  bool AreaWanted = false;
  AreaResult Area;
  // The calibrated test, when asked for (with its settings in Calibrated.settings): the points
  // it tests (from 1), each subject's bias at them ([s][k], s from 1, k as the points), each
  // resampled study's sums over the subjects so far of its centred differences and of their
  // squares ([b * points + k]), and the distributions its resamples are tabulated in.
  bool CalibratedWanted = false;
  CalibratedResult Calibrated;
  std::vector<int> CalibratedPoints;
  std::vector<std::vector<double>> CalibratedBias;
  std::vector<double> CalibratedSums, CalibratedSquares;
  std::unique_ptr<std::array<Distribution, 3>> Resampled;
  int Threads = 1;  // for the resampling
};

}  // namespace quellon
