// Quellon's analysis as a library: a study in memory, the settings, and Analyze returning one
// result value with every number the report, the CSV table and the figures need. Plain
// values, no program-wide state: Analyze may run on several threads at once.
//
//   quellon::Study study;
//   study.subjects.push_back({"P01", {{412, 388, 455}}, {{430, 401}}, {{350, 362}}});
//   quellon::Settings settings;
//   settings.percentiles = 10;
//   const quellon::AnalysisResult result = quellon::Analyze(study, settings);
//   if (result.ok) std::fputs(quellon::ReportText(result).c_str(), stdout);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quellon/version.h"

namespace quellon {

// --- The study --------------------------------------------------------------------------

// One condition of one subject: the RTs in milliseconds, in any order, and the trials
// without a response (trial tables count them; the percentile test does not use them).
struct Sample {
  std::vector<double> rts;
  int omissions = 0;
};

struct StudySubject {
  std::string label;   // from a trial table; may be empty
  Sample x;            // single target X
  Sample y;            // single target Y
  Sample xy;           // both targets (Z)
  Sample catchTrials;  // no target: responses are fast guesses (room for later analyses)
};

struct Study {
  std::vector<StudySubject> subjects;
};

// --- The settings -----------------------------------------------------------------------

struct PermutationSettings {
  int Permutations = 10000;  // K: at most this many sign vectors
  double Low = 0.0;          // tested points: Low <= PercentilePoint(i) <= High
  double High = 1.0;
  std::uint64_t Seed = 1;
};

// The vertical test at fixed time points: the points are the quantiles p = Low, Low + Step,
// ..., High of each subject's pooled RTs.
struct VerticalSettings {
  double Low = 0.05;
  double High = 0.30;
  double Step = 0.05;
  int Permutations = 10000;  // sign vectors at most (all 2^n when that is not more)
  std::uint64_t Seed = 1;
};

struct Settings {
  int percentiles = 10;  // the points (i - 0.5) / percentiles, i = 1..percentiles
  double soaX = 0.0;     // ms; X and Y are shifted by their SOAs for the bound
  double soaY = 0.0;
  bool grice = false;      // also test the race model's lower (Grice) bound
  bool capacity = false;   // also run the capacity test (UCIP)
  bool andDesign = false;  // the capacity test of an AND task (both targets must be detected)
  std::optional<PermutationSettings> permutation;  // the permutation test of the largest t
  std::optional<VerticalSettings> vertical;        // the vertical test with defective CDFs
  // Progress of a long computation (done of total steps); returning false cancels it.
  std::function<bool(long long done, long long total)> progress;
  // For the report text only: the data file's name in its header ("" for none) and the
  // decimal separator of its numbers.
  std::string dataFileName;
  std::string decimalSeparator = ".";
};

// --- The result -------------------------------------------------------------------------

struct PermutationResult {
  bool Ran = false;
  bool Exact = false;            // all 2^n sign vectors
  std::int64_t SignVectors = 0;  // how many were used
  PermutationSettings Settings;
  // Indexed from 1 by percentile point (size NPctiles + 1 once the test ran).
  std::vector<bool> Tested;
  std::vector<double> T;  // observed t of each tested point
  std::vector<double> P;  // adjusted p of each tested point
  double OverallP = 1.0;  // the smallest adjusted p
};

struct CapacityStatistic {
  double Z = 0.0;
  double P = 1.0;  // two-sided, standard normal
};

struct CapacityPoint {
  double T;  // ms
  double C;  // the capacity coefficient there
};

struct CapacitySubject {
  CapacityStatistic Test;
  std::vector<CapacityPoint> Curve;  // where the coefficient is defined and positive
};

struct CapacityResult {
  bool Ran = false;
  bool AndDesign = false;                 // the AND test and C_AND(t); otherwise the OR design's
  std::vector<CapacitySubject> Subjects;  // subject s at s - 1
  CapacityStatistic Group;                // Stouffer's z over the subjects
};

// The vertical test: per subject and point the time and the difference d of the CDFs (with
// the kill-the-twin correction when the subject has catch trials); per point the means, the
// t over subjects and the family-wise p of the maximum-t permutation test.
struct VerticalResult {
  bool Ran = false;
  bool Exact = false;
  std::int64_t SignVectors = 0;
  VerticalSettings Settings;
  std::vector<double> P;                          // the probabilities p_k
  std::vector<std::vector<double>> Times, D;      // [subject - 1][k]
  std::vector<double> MeanTime, MeanD, T, PFwer;  // per point
  double OverallP = 1.0;                          // the smallest family-wise p
  int CatchSubjects = 0;  // subjects whose d has the kill-the-twin correction
};

struct AnalysisResult {
  // False when the analysis failed; then `failureCause` and `failureHelp` say why and what
  // helps, and no numbers below are filled.
  bool ok = false;
  std::string failureCause;
  std::string failureHelp;
  // Every message of the run, in order: warnings, failures, notes of the tests.
  std::vector<std::string> messages;

  std::string dataFileName;  // empty when there is none
  std::string decimalSeparator = ".";
  double soaX = 0.0, soaY = 0.0;
  std::vector<double> pcts;                                  // the percentile points, ascending
  std::vector<std::array<double, 4>> means;                  // per point: X, Y, Z, Bound
  std::vector<double> tValues;                               // per point: paired t of Bound - Z
  std::vector<bool> significant;                             // per point, the report's "!!"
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
  VerticalResult vertical;                         // Ran is false when not asked for
  int NSubjects() const { return static_cast<int>(subjects.size()); }
};

// Analyses the study: per subject the CDFs on a 1-ms grid (RTs from 0 to below 30000 ms),
// the RTs at the percentile points and the race-model bound; across subjects the paired t of
// Bound - Z at each point; the tests the settings ask for.
AnalysisResult Analyze(const Study& study, const Settings& settings);

// The report of a successful analysis as the program writes its results file: UTF-8 lines,
// each ended by CR LF.
std::string ReportText(const AnalysisResult& result);

// The CSV table of a successful analysis, as -csv writes it.
std::string ResultsCsvText(const AnalysisResult& result);

// The library's version, "major.minor" (QUELLON_VERSION_STRING of the build it came from).
const char* Version();

}  // namespace quellon
