/// \file
/// Comparing violations: between two groups of participants, and between two levels of a
/// condition within participants. Each subject's difference d = bound - XY at a percentile
/// point is taken from a bound less its small-sample bias (the calibrated test's bias: the
/// mean of Bound - XY over resamples drawn at the subject's own bound), so that a group or a
/// level with fewer trials does not show a larger violation by the bias alone; the same for
/// the bias-corrected violation area A_bc.
///
/// Between groups, per point: Welch's t of group A's mean d minus group B's, its two-sided p
/// (Welch–Satterthwaite df), and the family-wise p of the largest |t| over the points from
/// random reassignments of the group labels, p = (1 + #{T* >= T}) / (K + 1). Within
/// participants: each subject's d at level A minus at level B, the paired t (n - 1 df), its
/// two-sided p, and the family-wise p of the largest |t| from sign flips of the subjects'
/// differences (the permutation test's sign vectors and stream).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/messages.h"
#include "quellon/options.h"
#include "quellon/trial_table.h"

#include <functional>

namespace quellon {

/// The comparison's resamples (the bias), label reassignments or sign vectors, its points
/// and its seed: as the permutation test's settings give them.
struct ComparisonSettings {
  int permutations = 10000;
  double low = 0.0, high = 1.0;  ///< the points compared: low <= point <= high
  std::uint64_t seed = 1;
};

/// One row of the comparison: a percentile point's, or the area's (point NaN).
struct ComparisonRow {
  double point = 0.0;
  double meanA = 0.0, meanB = 0.0;  ///< mean d of group (level) A and B, ms
  double diff = 0.0;                ///< meanA - meanB
  double t = 0.0, df = 0.0;
  double pT = 1.0;     ///< two-sided
  double pFwer = 1.0;  ///< the largest |t|'s family-wise p (the area: its own permutation p)
};

/// One subject's corrected differences at the compared points: d (between groups), or dA,
/// dB and d = dA - dB (within participants); and the bias-corrected areas.
struct ComparisonSubject {
  int subject = 0;  ///< from 1, in the study's order
  std::string label;
  int group = 0;  ///< 0: A, 1: B (between groups)
  std::vector<double> d, dA, dB;
  double area = 0.0, areaA = 0.0, areaB = 0.0;
};

struct Comparison {
  bool withinSubjects = false;
  std::string column, nameA, nameB;  ///< the column and its two values
  ComparisonSettings settings;
  int subjectsA = 0, subjectsB = 0;  ///< per group; within: the subjects, twice
  std::int64_t permutations = 0;     ///< label reassignments or sign vectors used
  bool exact = false;                ///< all 2^n sign vectors
  std::vector<double> points;        ///< compared, probabilities
  std::vector<ComparisonRow> rows;   ///< per point
  ComparisonRow area;                ///< of A_bc
  std::vector<ComparisonSubject> subjects;
  /// The usual analysis of each group or level (its overall table and conclusion).
  AnalysisResult analysisA, analysisB;
};

/// Two groups: `a` and `b` each a study of at least 2 subjects. The analysis settings are
/// those of each group's own analysis; the bias takes `settings.permutations` resamples per
/// subject. Refused with a cause when a group is too small, a subject cannot be analysed or
/// calibrated (a point that cannot be estimated), or no point lies in the range.
Outcome<Comparison> CompareGroups(const Study& a, const Study& b, const Settings& analysis,
                                  const ComparisonSettings& settings);

/// Two levels of a condition within participants: `a` and `b` hold the same subjects in the
/// same order (each subject's trials at one level), at least 2.
Outcome<Comparison> CompareLevels(const Study& a, const Study& b, const Settings& analysis,
                                  const ComparisonSettings& settings);

/// The two studies a run's choices compare, from its table (imported with the run's
/// settings) and the importer of its files: the subjects of each group (the two the group
/// column holds, or the two -groups names), or each subject's trials at each level of the
/// contrast column (the table again with that level's rows kept). Refused with the cause: a
/// group column with other than two groups, a group it lacks, a subject without trials at a
/// level.
struct ComparedStudies {
  Study a, b;
  std::string column, nameA, nameB;
  bool within = false;
};
using TableImporter = std::function<Outcome<TrialImport>(const ImportSettings&)>;
Outcome<ComparedStudies> StudiesToCompare(const ImportSettings& settings, const TrialImport& table,
                                          const TableImporter& import);

/// The comparison's settings from the analysis's: the permutation test's count, range and
/// seed (10000, 0 to 1 and 1 without them).
ComparisonSettings ComparisonSettingsOf(const Settings& analysis);

/// The columns a comparison reads besides the table's own (the group or contrast column),
/// for callers that hand over a table's columns.
std::vector<std::string> ComparisonColumns(const ImportSettings& settings);

/// StudiesToCompare, then CompareGroups or CompareLevels with ComparisonSettingsOf's
/// settings and this seed; the comparison names its column and values.
Outcome<Comparison> CompareAsChosen(const ImportSettings& settings, const TrialImport& table,
                                    const TableImporter& import, const Settings& analysis,
                                    std::uint64_t seed);

/// The two-sided p of Student's t with `df` degrees of freedom (any df > 0, as Welch's).
double StudentTwoSidedP(double t, double df);

}  // namespace quellon
