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
  int permutations = 10000;  // K: at most this many sign vectors
  double low = 0.0;          // the points tested: low <= point <= high (probabilities)
  double high = 1.0;
  std::uint64_t seed = 1;
};

// The vertical test at fixed time points: the points are the quantiles p = low, low + step,
// ..., high (probabilities, 0 < low <= high < 1) of each subject's pooled RTs.
struct VerticalSettings {
  double low = 0.05;
  double high = 0.30;
  double step = 0.05;
  int permutations = 10000;  // sign vectors at most (all 2^n when that is not more)
  std::uint64_t seed = 1;
};

// The race model test of each participant alone: the largest distance D of the XY CDF above
// the empirical bound, calibrated by `resamples` bootstrap samples drawn at the bound.
struct SingleSettings {
  int resamples = 9999;
  std::uint64_t seed = 1;
};

// The maximum-t test of the percentile points on race-model bounds corrected for their
// small-sample bias, calibrated at the least favourable race model. Each subject's samples are
// drawn again `resamples` times at the subject's empirical bound (X and Y from their samples,
// XY from the bound itself) and Bound - Z is estimated on each; their mean, the bias of
// Bound - Z when XY lies on the bound, is taken off the subject's bound. The largest t of the
// corrected differences is then compared with its distribution over the resampled studies.
struct CalibratedSettings {
  int resamples = 10000;  // resampled studies
  double low = 0.0;       // the points tested: low <= point <= high (probabilities)
  double high = 1.0;
  std::uint64_t seed = 1;
};

// The calibrated test as every shell offers it beside the permutation test: as many resampled
// studies as its sign vectors, over its range of points, from its seed.
inline CalibratedSettings CalibratedLike(const PermutationSettings& p) {
  return CalibratedSettings{p.permutations, p.low, p.high, p.seed};
}

// The area between the XY CDF and the bound per subject, and its test across subjects.
struct AreaSettings {
  int permutations = 10000;  // sign vectors at most (all 2^n when that is not more)
  std::uint64_t seed = 1;
};

// The vertical test's probabilities low, low + step, ..., high (within a rounding tolerance
// of high); one more than MaxVerticalPoints at most, so that settings asking for more can be
// told apart.
std::vector<double> VerticalPoints(const VerticalSettings& settings);

struct Settings {
  int percentiles = 10;  // the points (i + 0.5) / percentiles, i = 0 .. percentiles - 1
  double soaX = 0.0;     // ms; X and Y are shifted by their SOAs for the bound
  double soaY = 0.0;
  bool grice = false;      // also test the race model's lower (Grice) bound
  bool capacity = false;   // also run the capacity test (UCIP)
  bool andDesign = false;  // the capacity test of an AND task (both targets must be detected)
  std::optional<PermutationSettings> permutation;  // the permutation test of the largest t
  std::optional<VerticalSettings> vertical;        // the vertical test with defective CDFs
  std::optional<SingleSettings> single;            // each participant's own test
  std::optional<AreaSettings> area;                // the violation area and its group test
  std::optional<CalibratedSettings> calibrated;    // the maximum-t test on corrected bounds
  // RTs below 0 ms are refused unless allowed. The program's data lines have always been
  // analysed with them: the CDF is tabulated from 0 ms on, so such an RT only counts as
  // below every time of the table.
  bool allowNegativeRts = false;
  // Progress of a long computation (done of total steps); returning false cancels it.
  std::function<bool(long long done, long long total)> progress;
  // For the report text only: the data file's name in its header ("" for none) and the
  // decimal separator of its numbers.
  std::string dataFileName;
  std::string decimalSeparator = ".";
};

// --- The result -------------------------------------------------------------------------

// What a message of the analysis is about.
enum class MessageCode {
  PercentileNotEstimated,  // a condition's percentile cannot be estimated: the analysis stops
  BoundNotEstimated,       // the race-model bound's percentile cannot be estimated: it stops
  RtBeyondTables,          // a data line's RT of 30000 ms or more: the program stops
  OneSubject,              // one subject: no t across subjects
  PermutationNotRun,       // the permutation test needs 2 subjects and a tested point
  PermutationCancelled,    // the permutation test was cancelled (progress returned false)
  VerticalCancelled,       // the vertical test was cancelled
  SingleCancelled,         // the single-participant test was cancelled
  SingleNotTested,         // a participant's samples cannot be tested alone
  CalibratedNotRun,        // the calibrated test needs 2 subjects, a tested point, resamples
  CalibratedCancelled,     // the calibrated test was cancelled
  // Reading data lines (ReadDataLines) and the program's limits, not met by Analyze.
  TooManyValues,
  IllegalNumber,
  TooManySubjects,
  LinesNotMultipleOfThree,
  TooManyPercentiles,
  NotEnoughLines,
};

// A message of the analysis: its code, the subject, condition and percentile point it
// concerns (where it concerns one), and the program's words for it.
struct Message {
  MessageCode code;
  int subject = -1;       // the subject, from 0; -1 for none
  std::string condition;  // "X", "Y" or "XY"; empty for none
  int point = -1;         // the percentile point, from 0 as pcts; -1 for none
  std::string text;
};

struct PermutationResult {
  bool ran = false;
  bool exact = false;            // all 2^n sign vectors
  std::int64_t signVectors = 0;  // how many were used
  PermutationSettings settings;
  // Indexed from 0 by percentile point, as pcts.
  std::vector<bool> tested;
  std::vector<double> t;  // observed t of each tested point
  std::vector<double> p;  // adjusted p of each tested point
  double overallP = 1.0;  // the smallest adjusted p
};

// The race model's lower (Grice) bound min(X', Y'): is Z slower than the faster single
// target? Per point (indexed as pcts) the means over subjects, the paired t of Z - bound
// with its two-tailed p and the mark; per subject and point the subject's bound.
struct GriceResult {
  bool ran = false;
  std::vector<double> mean;                   // ms, the bound's mean over subjects
  std::vector<double> z;                      // ms, the mean of Z
  std::vector<double> t;                      // paired t of Z - bound, n - 1 df
  std::vector<double> p;                      // its two-tailed p
  std::vector<bool> significant;              // t > 0 and p < .05
  std::vector<std::vector<double>> subjects;  // ms, [subject][point]
};

struct CapacityStatistic {
  double z = 0.0;
  double p = 1.0;  // two-sided, standard normal
};

struct CapacityPoint {
  double t;  // ms
  double c;  // the capacity coefficient there
};

struct CapacitySubject {
  CapacityStatistic test;
  std::vector<CapacityPoint> curve;  // where the coefficient is defined and positive
};

struct CapacityResult {
  bool ran = false;
  bool andDesign = false;                 // the AND test and C_AND(t); otherwise the OR design's
  std::vector<CapacitySubject> subjects;  // [subject], from 0
  CapacityStatistic group;                // Stouffer's z over the subjects
};

// The vertical test: per subject and point the time and the difference d of the CDFs (with
// the kill-the-twin correction when the subject has catch trials); per point the means, the
// t over subjects and the family-wise p of the maximum-t permutation test.
struct VerticalResult {
  bool ran = false;
  bool exact = false;
  std::int64_t signVectors = 0;
  VerticalSettings settings;
  std::vector<double> p;                          // the probabilities p_k
  std::vector<std::vector<double>> times, d;      // [subject][k], ms and probabilities
  std::vector<double> meanTime, meanD, t, pFwer;  // per point
  double overallP = 1.0;                          // the smallest family-wise p
  int catchSubjects = 0;  // subjects whose d has the kill-the-twin correction
};

// One participant's own test, over X' = X + SOA X, Y' = Y + SOA Y and XY: D = sup_t
// max(0, F_XY(t) - B(t)) with B(t) = min(1, F_X'(t) + F_Y'(t)) the empirical bound, the
// smallest t where it is reached, F_XY and B there, the bootstrap p, the positive area A+
// (ms) and its p.
struct SingleSubjectResult {
  bool tested = false;  // false: the samples cannot be tested alone (a message says why)
  int nX = 0, nY = 0, nXY = 0;
  double d = 0.0, t = 0.0, fXY = 0.0, bound = 0.0, p = 1.0, aPlus = 0.0, pArea = 1.0;
};

struct SingleResult {
  bool ran = false;
  SingleSettings settings;
  std::vector<SingleSubjectResult> subjects;  // [subject]
};

// One subject's areas (ms) between the XY CDF and the bound: a (> 0: XY faster than the
// bound), its positive and negative parts, the bias correction delta and aBc = a - delta;
// the bound's mean and the XY mean (a = meanBound - meanXY).
struct AreaSubjectResult {
  double a = 0.0, aPlus = 0.0, aMinus = 0.0, delta = 0.0, aBc = 0.0;
  double meanBound = 0.0, meanXY = 0.0;
};

// A statistic's test across subjects: its mean, the one-sided t (n - 1 df) and p, and the
// sign-flip p.
struct AreaGroupTest {
  double mean = 0.0, t = 0.0, pT = 1.0, pSignFlip = 1.0;
};

struct AreaResult {
  bool ran = false;
  bool exact = false;  // all 2^n sign vectors
  std::int64_t signVectors = 0;
  AreaSettings settings;
  std::vector<AreaSubjectResult> subjects;  // [subject]
  AreaGroupTest a, aBc;                     // tested when there are 2 subjects or more
};

// The calibrated test: per point (indexed as pcts) whether it is tested, the corrected
// bound's mean over subjects and the mean bias taken off, the t of the corrected Bound - Z
// and its family-wise p ((1 + resampled studies whose largest t reaches it) / (resamples + 1));
// per subject and point the corrected bound.
struct CalibratedResult {
  bool ran = false;
  CalibratedSettings settings;
  std::vector<bool> tested;
  std::vector<double> bound;  // ms
  std::vector<double> bias;   // ms
  std::vector<double> t;
  std::vector<double> p;
  double overallP = 1.0;                      // the smallest family-wise p
  std::vector<std::vector<double>> subjects;  // ms, [subject][point]
};

// The columns of the result's per point values (means, subjects): the RTs of X, Y, Z and
// the race-model bound.
enum Column { ColX = 0, ColY = 1, ColZ = 2, ColBound = 3 };

struct AnalysisResult {
  // False when the analysis failed; then `failureCause` and `failureHelp` say why and what
  // helps, and no numbers below are filled.
  bool ok = false;
  std::string failureCause;
  std::string failureHelp;
  // Every message of the run, in order: warnings, failures, notes of the tests.
  std::vector<Message> messages;

  std::string dataFileName;  // empty when there is none
  std::string decimalSeparator = ".";
  double soaX = 0.0, soaY = 0.0;  // ms
  std::vector<double> pcts;       // the percentile points (probabilities), ascending; [point]
  std::vector<std::array<double, 4>> means;  // ms, per point: X, Y, Z, Bound
  std::vector<double> tValues;               // per point: paired t of Bound - Z
  std::vector<double> pValues;    // per point: t's two-tailed p, n - 1 df (NaN for one subject)
  std::vector<bool> significant;  // per point, the report's "!!"
  std::vector<std::vector<std::array<double, 4>>> subjects;  // ms, [subject][point]: X Y Z Bound
  std::vector<double> violations;   // ms, per subject: the mean of Bound - Z where positive
  PermutationResult permutation;    // ran is false without a test
  std::vector<std::string> labels;  // per subject from a trial table; empty otherwise
  GriceResult grice;                // ran is false when not asked for
  CapacityResult capacity;          // ran is false when not asked for
  VerticalResult vertical;          // ran is false when not asked for
  SingleResult single;              // ran is false when not asked for
  AreaResult area;                  // ran is false when not asked for
  CalibratedResult calibrated;      // ran is false when not asked for or not run
  int SubjectCount() const { return static_cast<int>(subjects.size()); }
};

// Analyses the study: per subject the CDFs on a 1-ms grid (RTs from 0 to below 30000 ms),
// the RTs at the percentile points and the race-model bound; across subjects the paired t of
// Bound - Z at each point; the tests the settings ask for.
AnalysisResult Analyze(const Study& study, const Settings& settings);

// Why a subject could not be read from a source: the message, the cause and what helps.
struct SourceFailure {
  Message message;
  std::string cause;
  std::string help;
};

// A study read one subject at a time, for data too large to hold at once: Analyze asks for
// the subjects in order, each once, and keeps only the one it is computing.
class SubjectSource {
 public:
  virtual ~SubjectSource() = default;
  virtual int SubjectCount() const = 0;
  // Fills `subject` with subject s (from 0); the failure when it cannot be read.
  virtual std::optional<SourceFailure> ReadSubject(int s, StudySubject& subject) = 0;
};

// The same analysis of the subjects a source gives. A subject that cannot be read stops it
// where it is met: the failure's message is the last of the result's messages. A subject's
// samples are checked when it is read (the study's form checks them all first).
AnalysisResult Analyze(SubjectSource& source, const Settings& settings);

// The report of a successful analysis as the program writes its results file: UTF-8 lines,
// each ended by CR LF.
std::string ReportText(const AnalysisResult& result);

// The CSV table of a successful analysis, as -csv writes it.
std::string ResultsCsvText(const AnalysisResult& result);

// The library's version, "major.minor" (QUELLON_VERSION_STRING of the build it came from).
const char* Version();

}  // namespace quellon
