/// \file
/// What an analysis found: every number the report, the CSV tables and the figures show, test
/// by test (a test's result says whether it ran), and the messages of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quellon/messages.h"
#include "quellon/settings.h"

namespace quellon {

struct PermutationResult {
  bool ran = false;
  bool exact = false;            ///< all 2^n sign vectors
  std::int64_t signVectors = 0;  ///< how many were used
  PermutationSettings settings;
  /// Indexed from 0 by percentile point, as pcts.
  std::vector<bool> tested;
  std::vector<double> t;  ///< observed t of each tested point
  std::vector<double> p;  ///< adjusted p of each tested point
  double overallP = 1.0;  ///< the smallest adjusted p
};

/// The race model's lower (Grice) bound min(X', Y'): is XY slower than the faster single
/// target? Per point (indexed as pcts) the means over subjects, the paired t of XY - bound
/// with its two-tailed p and the mark; per subject and point the subject's bound.
struct GriceResult {
  bool ran = false;
  std::vector<double> mean;                   ///< ms, the bound's mean over subjects
  std::vector<double> xy;                     ///< ms, the mean of XY
  std::vector<double> t;                      ///< paired t of XY - bound, n - 1 df
  std::vector<double> p;                      ///< its two-tailed p
  std::vector<bool> significant;              ///< t > 0 and p < .05
  std::vector<std::vector<double>> subjects;  ///< ms, [subject][point]
};

struct CapacityStatistic {
  double z = 0.0;
  double p = 1.0;  ///< two-sided, standard normal
};

struct CapacityPoint {
  double t;  ///< ms
  double c;  ///< the capacity coefficient there
};

struct CapacitySubject {
  CapacityStatistic test;
  std::vector<CapacityPoint> curve;  ///< where the coefficient is defined and positive
};

struct CapacityResult {
  bool ran = false;
  bool andDesign = false;                 ///< the AND test and C_AND(t); otherwise the OR design's
  std::vector<CapacitySubject> subjects;  ///< [subject], from 0
  CapacityStatistic group;                ///< Stouffer's z over the subjects
};

/// The vertical test: per subject and point the time and the difference d of the CDFs (with
/// the kill-the-twin correction when the subject has catch trials); per point the means, the
/// t over subjects and the family-wise p of the maximum-t permutation test.
struct VerticalResult {
  bool ran = false;
  bool exact = false;
  std::int64_t signVectors = 0;
  VerticalSettings settings;
  std::vector<double> p;                          ///< the probabilities p_k
  std::vector<std::vector<double>> times, d;      ///< [subject][k], ms and probabilities
  std::vector<double> meanTime, meanD, t, pFwer;  ///< per point
  double overallP = 1.0;                          ///< the smallest family-wise p
  int catchSubjects = 0;  ///< subjects whose d has the kill-the-twin correction
};

/// One participant's own test, over X' = X + SOA X, Y' = Y + SOA Y and XY: D = sup_t
/// max(0, F_XY(t) - B(t)) with B(t) = min(1, F_X'(t) + F_Y'(t)) the empirical bound, the
/// smallest t where it is reached, F_XY and B there, the bootstrap p, the positive area A+
/// (ms) and its p.
struct SingleSubjectResult {
  bool tested = false;  ///< false: the samples cannot be tested alone (a message says why)
  int nX = 0, nY = 0, nXY = 0;
  double d = 0.0, t = 0.0, fXY = 0.0, bound = 0.0, p = 1.0, aPlus = 0.0, pArea = 1.0;
};

struct SingleResult {
  bool ran = false;
  SingleSettings settings;
  std::vector<SingleSubjectResult> subjects;  ///< [subject]
};

/// One subject's areas (ms) between the XY CDF and the bound: a (> 0: XY faster than the
/// bound), its positive and negative parts, the bias correction delta and aBc = a - delta;
/// the bound's mean and the XY mean (a = meanBound - meanXY).
struct AreaSubjectResult {
  double a = 0.0, aPlus = 0.0, aMinus = 0.0, delta = 0.0, aBc = 0.0;
  double meanBound = 0.0, meanXY = 0.0;
};

/// A statistic's test across subjects: its mean, the one-sided t (n - 1 df) and p, and the
/// sign-flip p.
struct AreaGroupTest {
  double mean = 0.0, t = 0.0, pT = 1.0, pSignFlip = 1.0;
};

struct AreaResult {
  bool ran = false;
  bool exact = false;  ///< all 2^n sign vectors
  std::int64_t signVectors = 0;
  AreaSettings settings;
  std::vector<AreaSubjectResult> subjects;  ///< [subject]
  AreaGroupTest a, aBc;                     ///< tested when there are 2 subjects or more
};

/// The calibrated test: per point (indexed as pcts) whether it is tested, the corrected
/// bound's mean over subjects and the mean bias taken off, the t of the corrected Bound - XY
/// and its family-wise p ((1 + resampled studies whose largest t reaches it) / (resamples + 1));
/// per subject and point the corrected bound.
struct CalibratedResult {
  bool ran = false;
  CalibratedSettings settings;
  std::vector<bool> tested;
  std::vector<double> bound;  ///< ms
  std::vector<double> bias;   ///< ms
  std::vector<double> t;
  std::vector<double> p;
  double overallP = 1.0;                      ///< the smallest family-wise p
  std::vector<std::vector<double>> subjects;  ///< ms, [subject][point]
};

/// The RTs (ms) at one percentile point: of X, Y and XY, and of the race-model bound.
struct PointValues {
  double x = 0.0, y = 0.0, xy = 0.0, bound = 0.0;
  friend bool operator==(const PointValues&, const PointValues&) = default;
};

struct AnalysisResult {
  /// False when the analysis failed; then `failureCause` and `failureHelp` say why and what
  /// helps, and no numbers below are filled.
  bool ok = false;
  std::string failureCause;
  std::string failureHelp;
  /// Every message of the run, in order: warnings, failures, notes of the tests.
  std::vector<Message> messages;

  double soaX = 0.0, soaY = 0.0;   ///< ms
  std::vector<double> pcts;        ///< the percentile points (probabilities), ascending; [point]
  std::vector<PointValues> means;  ///< per point, the means over subjects
  std::vector<double> tValues;     ///< per point: paired t of Bound - XY
  std::vector<double> pValues;     ///< per point: t's two-tailed p, n - 1 df (NaN for one subject)
  std::vector<bool> significant;   ///< per point, the report's "!!"
  std::vector<std::vector<PointValues>> subjects;  ///< [subject][point]
  std::vector<double> violations;   ///< ms, per subject: the mean of Bound - XY where positive
  PermutationResult permutation;    ///< ran is false without a test
  std::vector<std::string> labels;  ///< per subject from a trial table; empty otherwise
  GriceResult grice;                ///< ran is false when not asked for
  CapacityResult capacity;          ///< ran is false when not asked for
  VerticalResult vertical;          ///< ran is false when not asked for
  SingleResult single;              ///< ran is false when not asked for
  AreaResult area;                  ///< ran is false when not asked for
  CalibratedResult calibrated;      ///< ran is false when not asked for or not run
  int SubjectCount() const { return static_cast<int>(subjects.size()); }
};

}  // namespace quellon
