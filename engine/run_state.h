// The state of one analysis run: the program keeps one that every run overwrites; the
// library's Analyze makes one per call. The result tables are sized per run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/capacity.h"
#include "engine/distribution.h"
#include "engine/grice_bound.h"
#include "engine/limits.h"
#include "engine/permutation.h"

namespace quellon {

// The decimal and thousands separators of the user's regional settings (UTF-8).
struct Regional {
  std::string DecimalSeparator = ".";
  std::string ThousandsSeparator = ",";
};

// Plain data without member initialisers, so the large tables below cost nothing at
// start-up: a static RunState is zero-filled by the loader, not by a constructor.
struct SubjectPoint {
  double x;
  double y;
  double z;
  double bound;
};


// ErrorCode values.
constexpr int ErrNone = 0;
constexpr int ErrDistributionPercentile = 2;
constexpr int ErrBoundPercentile = 3;
constexpr int ErrIllegalNumber = 4;

struct RunState {
  int NPctiles = 0;
  double SOAX = 0.0;
  double SOAY = 0.0;
  bool ShowWarnings = true;
  bool CommandLineMode = false;
  int NSubjects = 0;
  int ErrorCode = 0;
  int DataLineIndex = 0;
  std::string DataFileName;
  Regional Separators;
  // The subjects' labels when the data came from a trial table; empty otherwise.
  std::vector<std::string> SubjectLabels;
  // After a failed analysis: its first cause in words and what helps, for the last line of
  // a batch run ("the 0.050 percentile of ... cannot be estimated", "fewer percentiles").
  std::string FailureCause;
  std::string FailureHelp;

  Distribution DistX, DistY, DistZ;

  // Indexed from 1 by subject and percentile point, sized by SizeResultTables for
  // NSubjects and NPctiles.
  std::vector<std::vector<SubjectPoint>> SubjectResults;
  std::vector<std::array<double, 4>> MeanResults;
  std::vector<double> DiffSD;
  std::vector<double> TValues;
  void SizeResultTables() {
    SubjectResults.assign(static_cast<size_t>(NSubjects) + 1,
                          std::vector<SubjectPoint>(static_cast<size_t>(NPctiles) + 1));
    MeanResults.assign(static_cast<size_t>(NPctiles) + 1, {});
    DiffSD.assign(static_cast<size_t>(NPctiles) + 1, 0.0);
    TValues.assign(static_cast<size_t>(NPctiles) + 1, 0.0);
  }

  // The permutation test of the last report, when one was asked for.
  PermutationResult Permutation;

  // Further analyses: asked for before PrepareAnalysis, results of the last run.
  bool GriceWanted = false;
  bool CapacityWanted = false;
  bool CapacityAndDesign = false;  // the capacity test of an AND task
  GriceTable Grice;                // by WriteResults
  CapacityResult Capacity;         // by ComputeAllSubjects, while each subject's samples are read
  // The vertical test, when asked for (VerticalWanted with its settings), and what the
  // current subject has beyond its samples: omissions of X, Y, XY, and catch trials (their
  // RTs and their omissions). Data lines have none of them.
  bool VerticalWanted = false;
  VerticalResult Vertical;
  double Omissions[3] = {0, 0, 0};
  std::vector<double> CatchTrials;
  double CatchOmissions = 0;
};

}  // namespace quellon
