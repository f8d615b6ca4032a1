// The results of one successful analysis, kept after the run state has moved on: what the
// figure draws and the CSV table lists.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/run_state.h"

namespace quellon {

struct AnalysisSnapshot {
  std::string dataFileName;  // empty when there is none
  std::string decimalSeparator = ".";
  double soaX = 0.0, soaY = 0.0;
  std::vector<double> pcts;                                  // the percentile points, ascending
  std::vector<std::array<double, 4>> means;                  // per point: X, Y, Z, Bound
  std::vector<double> tValues;                               // per point
  std::vector<bool> significant;                             // per point, by the report's rule
  std::vector<std::vector<std::array<double, 4>>> subjects;  // [subject - 1][point]
  std::vector<double> violations;                            // per subject
  PermutationResult permutation;                             // Ran is false without a test
  std::vector<std::string> labels;  // per subject from a trial table; empty otherwise
  // The Grice bound, when it was asked for: per point the mean bound, the mean Z, t, p and
  // the mark; per subject and point the subject's bound.
  bool griceRan = false;
  std::vector<double> griceMean, griceZ, griceT, griceP;
  std::vector<bool> griceSignificant;
  std::vector<std::vector<double>> griceSubjects;  // [subject - 1][point]
  CapacityResult capacity;                         // Ran is false when not asked for
  int NSubjects() const { return static_cast<int>(subjects.size()); }
};

// Takes the results of the run that WriteResults has just reported.
// `labels` are the subjects' labels from a trial table, or none.
AnalysisSnapshot TakeSnapshot(const RunState& state, const std::string& dataFileName,
                              const std::vector<std::string>& labels = {});

}  // namespace quellon
