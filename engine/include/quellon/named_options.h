/// \file
/// The settings of an import, an analysis and a simulation from named options, as the R and
/// Python packages take them (keyword arguments): one set of names, defaults and refusals for
/// both. Each package reads its own values through NamedOptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quellon/options.h"
#include "quellon/settings.h"
#include "quellon/simulation.h"
#include "quellon/study.h"
#include "quellon/trial_table.h"

#include "quellon/message_text.h"

namespace quellon {

/// A package's options by name. A value that is missing, None or NULL is not there.
class NamedOptions {
 public:
  virtual ~NamedOptions() = default;
  virtual bool Has(const char* name) const = 0;
  virtual std::vector<std::string> Texts(const char* name) const = 0;
  virtual std::vector<double> Numbers(const char* name) const = 0;
  /// Name-value pairs (filters: column and value).
  virtual std::vector<std::pair<std::string, std::string>> Pairs(const char* name) const = 0;
  /// The names given (with a value that is there), so that a name no option has is refused.
  virtual std::vector<std::string> Names() const = 0;
};

/// The choices a package's keywords make: each keyword of the option table (Options()) read as
/// its row's values are (a flag as true or false, numbers, texts, (column, value) pairs of
/// filters); the vertical test's points are also taken as vertical = (low, high, step), the
/// packages' first form. A name the table does not have is refused, and so is a value of the
/// wrong kind or out of range, with the keyword's name.
Outcome<Choices> ChoicesFrom(const NamedOptions& options);

/// ResolveSettings of those choices (the data of a package are always a trial table, its
/// columns named by subject, condition and rt); choices that cannot go together are refused.
Outcome<ResolvedSettings> ResolveNamedOptions(const NamedOptions& options);

/// plan_study's own arguments: the grid (subjects, trials per condition), the effect (ms,
/// or the pilot's own XY) and the studies per design.
struct PlanArguments {
  std::vector<double> subjects = {10, 20, 30, 40};
  std::vector<double> trials = {20, 40, 60, 100};
  bool pilotEffect = false;
  double effect = 10;
  double studies = 1000;
};

/// The settings of a plan from a package: the analysis keywords' choices with the plan's
/// (-plan, -effect, -studies), resolved as the command line's are, so that a plan refuses
/// what the batch run refuses. `command`, when given, receives the options as command-line
/// words, the plan's equivalent batch run after "quellon PILOT RESULTS".
Outcome<ResolvedSettings> ResolvePlanOptions(const NamedOptions& options, const PlanArguments& plan,
                                             std::vector<std::string>* command = nullptr);

/// subjects, trials, x and y (mu, sigma, tau), subject_sd, model ("bound", "independent",
/// "grice", "superposition" with its default parameters), shift, round. Any other name is
/// refused (a typo would otherwise leave its default in place without a word).
Outcome<SimulationSettings> SimulationFrom(const NamedOptions& options);

/// The most studies one call of a package simulates or analyses, the most threads it runs,
/// and the largest study index or seed a double carries exactly.
inline constexpr double MaxStudiesPerCall = 1e8;
inline constexpr double MaxThreads = 1024;
inline constexpr double MaxExactWhole = 9007199254740991.0;  ///< 2^53 - 1

/// A count a package was given as a number (studies, threads, an index, a seed): a whole
/// number from `lowest` to `highest`, or the error that names it, the range and the value.
Outcome<std::uint64_t> WholeArgument(const char* name, double value, double lowest, double highest);

}  // namespace quellon
