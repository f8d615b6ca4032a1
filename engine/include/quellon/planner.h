/// \file
/// Planning a study: each test's power and size for a grid of designs (subjects × trials per
/// condition), from studies simulated from a pilot. A simulated subject is a pilot subject
/// drawn with replacement; its trials are drawn from the CDFs the analysis estimates from that
/// pilot subject (the piecewise-linear estimate), XY from its race-model bound made faster by
/// the effect, or from its own XY. The size is the same design at the bound itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/messages.h"
#include "quellon/simulation.h"

namespace quellon {

/// The violation the simulated studies have.
enum class PlanEffect {
  Shift,  ///< XY from the pilot subject's race-model bound, `shift` ms faster
  Pilot,  ///< XY from the pilot subject's own XY
};

struct PlanSettings {
  std::vector<int> subjects = {10, 20, 30, 40};  ///< the grid's subjects per study
  std::vector<int> trials = {20, 40, 60, 100};   ///< and trials per condition
  PlanEffect effect = PlanEffect::Shift;
  double shift = 10.0;     ///< ms, with PlanEffect::Shift
  int studies = 1000;      ///< per design, for its power and again for its size
  std::uint64_t seed = 1;  ///< of the simulated data (the tests are seeded as for many studies)
  int threads = 1;         ///< the results do not depend on it
};

/// Limits of a plan: designs of at most MaxSubjects subjects and this many trials, at most
/// this many designs and simulated studies in all (designs × studies × 2).
inline constexpr int MaxPlanTrials = 10000;
inline constexpr int MaxPlanDesigns = 400;
inline constexpr int MaxPlanStudiesPerDesign = 100000;
inline constexpr long long MaxPlanStudies = 10000000;

/// The tests a plan counts for these settings, by the names of its tables: "uncorrected"
/// (any point marked "!!") always, then "permutation", "calibrated", "vertical", "area" (the
/// bias-corrected area's group test) and "capacity" where their settings are given. A study
/// rejects where the test's smallest p (the capacity test's p) is below .05.
std::vector<std::string> PlannedTests(const Settings& analysis);

/// One test at one design: its power (or, in a size row, its rejections at the bound itself).
struct PlanRow {
  std::string test;
  int subjects = 0;
  int trials = 0;
  bool size = false;  ///< the size row: no violation
  long long studies = 0;
  long long rejections = 0;
  long long failed = 0;  ///< studies that could not be analysed (they do not reject)
  double power = 0.0;    ///< rejections / studies
  double se = 0.0;       ///< its Monte Carlo standard error, sqrt(power (1 - power) / studies)
};

/// The smallest design of the grid (fewest trials in all, then fewest subjects) whose power
/// reaches `target` for a test; `found` false where none does.
struct PlanDesign {
  std::string test;
  double target = 0.8;
  bool found = false;
  int subjects = 0;
  int trials = 0;
  double power = 0.0;
  double se = 0.0;
};

struct PlanResult {
  bool cancelled = false;  ///< stopped by the progress callback: the counts are not complete
  int pilotSubjects = 0;
  int pilotTrialsMin = 0, pilotTrialsMax = 0;  ///< per condition over the pilot's subjects
  double pilotTrialsMean = 0.0;
  bool fromGenerator = false;    ///< planned from simulated studies, not a pilot
  SimulationSettings generator;  ///< their settings, when fromGenerator
  PlanSettings plan;
  Settings analysis;
  std::vector<std::string> tests;
  /// Per test, design (subjects, then trials) and power before size.
  std::vector<PlanRow> rows;
  /// Per test, the targets .8 and .9.
  std::vector<PlanDesign> smallest;
  /// The row of a test, design and kind; nullptr when there is none.
  const PlanRow* Row(const std::string& test, int subjects, int trials, bool size) const;
};

/// The plan of a pilot study (each subject needs trials in X, Y and XY). The analysis
/// settings are those every simulated study is analysed with (its progress callback hears
/// (studies done, studies) over the whole plan and may cancel it). Refused with a cause: a
/// pilot subject without trials in a condition, an empty grid, a design or a count beyond
/// the limits above, an effect that is not a finite number.
Outcome<PlanResult> PlanStudy(const Study& pilot, const PlanSettings& plan,
                              const Settings& analysis);

/// The same from the library's simulated studies in place of a pilot: each design's studies
/// drawn by SimulateStudy with its subjects and trials (the generator's model and shift for
/// the power), its size with the same channels at the bound (RaceModel::Bound, no shift).
/// `plan.effect` and `plan.shift` are not used.
Outcome<PlanResult> PlanStudy(const SimulationSettings& generator, const PlanSettings& plan,
                              const Settings& analysis);

}  // namespace quellon
