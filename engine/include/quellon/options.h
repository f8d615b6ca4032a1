/// \file
/// Every option of the program, one row each: its command-line name, the packages' keyword,
/// its values, range, default and help, the test it belongs to and the setting it sets. The
/// command line's scan and usage, the window's menus and help, the page's controls, the R and
/// Python keywords and the documentation are read from this table, and the settings of every
/// front end come from the choices made through one function, ResolveSettings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/figure_options.h"
#include "quellon/messages.h"
#include "quellon/planner.h"
#include "quellon/settings.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

namespace quellon {

/// What an option's values are.
enum class OptionType {
  Flag,         ///< no value
  Whole,        ///< whole numbers from `low` to `high`
  Number,       ///< numbers (on the command line with the regional decimal separator)
  Range,        ///< two numbers LO HI with LO <= HI
  Points,       ///< probabilities LO HI STEP: 0 < LO <= HI < 1, STEP > 0 (the vertical test's)
  Seed,         ///< a whole number from 0 to 2^64 - 1 (2^53 - 1 in the packages)
  Choice,       ///< one of `choices`
  Text,         ///< texts that are not options themselves (names of columns, a sheet, values)
  Title,        ///< any text, the empty one included
  FileName,     ///< the name of a file the run writes
  Filter,       ///< a column and a value (-keep, -drop)
  Names,        ///< names separated by commas (-columns)
  FigureSize,   ///< WIDTHxHEIGHT in cm or in
  Soas,         ///< the two SOAs, each converted on its own (as the first release did)
  Percentiles,  ///< the percentile count, converted by the analysis as the window's edit is
  Counts,       ///< lists of whole numbers from 1 on, separated by commas (-plan's grid)
  Effect,       ///< a number of ms or the word "pilot" (-effect)
};

/// What an option belongs to: the analysis, one of its tests, the import of a trial table, the
/// figures, the run's messages.
enum class OptionMethod {
  Analysis,
  Permutation,
  Calibrated,
  Grice,
  Capacity,
  Vertical,
  Single,
  Area,
  Import,
  Figure,
  Run,
  Plan,     ///< planning a study instead of analysing one
  Compare,  ///< comparing the violation between groups or levels of a trial table
};

/// Where an option stands in the usage.
enum class OptionGroup { Analysis, Plan, TrialTable };

/// The files a run can write besides its results file, as the options name them.
enum class OutputKind {
  None,
  ResultsCsv,
  Figure,
  CapacityFigure,
  SavedData,
  ImportSummary,
  VerticalCsv,
  SingleCsv,
  AreaCsv,
  PlanCsv,
  PlanFigure,
  GroupCsv,
  ContrastCsv,
  HtmlReport,  ///< the report for a paper, of an analysis, a plan or a comparison
};

struct ResolvedSettings;
struct Choice;

struct OptionSpec {
  std::string_view name = {};     ///< on the command line: "-permutations"
  std::string_view aliases = {};  ///< its other names there, separated by blanks ("-pcts -npcts")
  /// Its keyword in the R and Python packages ("permutations"); several, separated by blanks,
  /// where the packages take each value by a keyword of its own (-table: subject condition
  /// rt); empty where the packages have none (output files, figure files).
  std::string_view keyword = {};
  OptionType type = OptionType::Flag;
  int values = 0;                 ///< the parameters that follow it on the command line
  std::string_view metavar = {};  ///< "K", "LO HI"
  double low = 0, high = 0;       ///< the range of Whole values
  std::string_view choices = {};  ///< Choice: the values, separated by "|"
  /// Its default in words for the documentation ("10000", "0 1", "none"); empty: off.
  std::string_view defaultValue = {};
  std::string_view help = {};  ///< one line: what it does
  /// What it does in full, for the README, the manual page, the window's help and the
  /// packages' documentation (`code` in backquotes).
  std::string_view details = {};
  std::string_view usage = {};  ///< its lines in the usage (--help), each ended by a line break
  OptionMethod method = OptionMethod::Analysis;
  OptionGroup group = OptionGroup::Analysis;
  bool repeatable = false;
  /// The packages take it where they read files (read_trial_table), not with a data frame.
  bool readerOnly = false;
  /// An output file: what it is, what the messages call it, and the order in which outputs
  /// are checked against each other (the results file comes first).
  OutputKind output = OutputKind::None;
  std::string_view outputName = {};  ///< "CSV file"
  int outputOrder = 0;
  std::string_view implies = {};  ///< an option it also sets ("-vertical" for -verticalcsv)
  /// What the command line's refusal says the option needs ("a whole number from 1 to ...").
  std::string_view needs = {};
  /// Where the values are not in order (Range): what the refusal says then; empty: `needs`.
  std::string_view needsOrdered = {};
  /// Sets the setting from the option's values.
  void (*apply)(const Choice& choice, ResolvedSettings& settings) = nullptr;
};

/// Every option, in the order of the usage.
std::span<const OptionSpec> Options();

/// The row of an option's name or one of its aliases, matched exactly; nullptr otherwise.
const OptionSpec* FindOption(std::string_view name);

/// The row that has this keyword (one of its keywords); nullptr otherwise.
const OptionSpec* FindKeyword(std::string_view keyword);

/// The options that mean something only when the data file is a trial table (its group's
/// rows but -table, which makes it one).
bool IsTableOption(const OptionSpec& option);

/// "--help", "-h" or "-help".
bool IsHelpRequest(std::string_view param);

/// The usage for a terminal: every option, its values and default.
const std::string& UsageText();

/// One option as chosen, with its values: the texts as given, the numbers as read.
struct Choice {
  const OptionSpec* option = nullptr;
  std::vector<std::string> texts;
  std::vector<double> numbers;
  std::uint64_t seed = 0;
};

/// A choice as the command line gives it: the option's name and its values as words (the
/// command that reproduces a package's or a window's settings).
std::vector<std::string> ChoiceWords(const Choice& choice);

class Choices;

/// The choices as the command line of an equivalent batch run gives them: in the option
/// table's order, without output files (they are paths of one run) and without a value that
/// is only its option's default, so that the same settings read the same whichever front
/// end chose them.
std::vector<std::string> EquivalentOptionWords(const Choices& choices);

/// The choices that import a trial table with these settings, as a batch run makes them
/// (for the command that reproduces a window's import).
Choices ImportChoices(const ImportSettings& settings);

/// "quellon DATA RESULTS words...", each word quoted for a POSIX shell where it needs it.
std::string CommandLineText(const std::string& dataFile, const std::string& resultsFile,
                            const std::vector<std::string>& words);

/// The options chosen in one front end, in the order given. A later choice of an option
/// replaces an earlier one, but for the repeatable options (filters), which add up.
class Choices {
 public:
  void Add(Choice choice);
  /// A flag or an option with its values (for shells that choose in code).
  void Add(std::string_view name, std::vector<double> numbers = {},
           std::vector<std::string> texts = {});
  const Choice* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<Choice>& List() const { return chosen_; }

 private:
  std::vector<Choice> chosen_;
};

/// An option's values read from the command line. `after` holds the parameters after the
/// option; `used` how many of them were its values (0 when they were missing: the ones after
/// it are then read as options again).
struct OptionReading {
  std::optional<Choice> choice;  ///< the values, when they can be used
  /// Why they cannot: "Option -x needs ..., not "..."." Empty when they can.
  std::string refusal;
  /// The SOA values that are not numbers (each is refused as an illegal parameter, as the
  /// program's first release with options refused it).
  int illegalValues = 0;
  std::size_t used = 0;
};
OptionReading ReadOption(const OptionSpec& option, std::span<const std::string> after,
                         const Regional& regional);

/// What a front end's choices set: the analysis with its tests, the import of a trial table,
/// the figures, the messages, the output files. Derived in one place for every front end:
/// the vertical, calibrated, single-participant and area tests take the permutation test's
/// count, range and seed where they have none of their own.
struct ResolvedSettings {
  Settings analysis;
  bool table = false;  ///< the data are a trial table (-table; the packages' data always are)
  ImportSettings import;
  bool rtUnitGiven = false;  ///< the RT unit was chosen: no warning about RTs like seconds
  bool soasGiven = false;
  bool showWarnings = true;  ///< percentiles that cannot be estimated are reported
  /// The percentile count as given on the command line, converted by the analysis; empty
  /// where it was not given.
  std::string percentilesText;
  FigureOptions figure;
  /// A plan of a study in place of the analysis (-plan, with -effect, -studies and the
  /// analysis's -seed); its threads are the front end's to choose.
  std::optional<PlanSettings> plan;
  bool Compares() const { return import.Compares(); }
  /// The run's seed (-seed; 1 without it), which every test that draws takes.
  std::uint64_t seed = 1;
  /// The output files asked for, by the option that names them.
  std::map<std::string, std::string, std::less<>> outputs;
  /// Choices that cannot go together (an SOA column and -soas, a value that stands for two
  /// conditions): each stops a run before anything is read or written.
  std::vector<std::string> conflicts;

  bool Writes(std::string_view option) const { return outputs.count(option) != 0; }
  const std::string& OutputFile(std::string_view option) const;
};
ResolvedSettings ResolveSettings(const Choices& choices);

/// The calls of the R and Python packages that take the table's keywords: the analysis of a
/// data frame, and the reading of a trial table's file.
enum class PackageCall { RaceTest, ReadTrialTable };

/// A keyword's default in the packages: not given, false (a flag), numbers or texts.
struct PackageDefault {
  enum class Kind { None, False, Numbers, Texts };
  Kind kind = Kind::None;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

struct PackageKeyword {
  std::string keyword;
  const OptionSpec* option = nullptr;
  PackageDefault fallback;
};

/// The keywords of a call, in the table's order: race_test takes every option with a keyword
/// but those of reading files; read_trial_table those of the import.
std::vector<PackageKeyword> PackageKeywords(PackageCall call);

/// The table as JSON, for the page's controls and the packages' keywords and documents: an
/// array of objects with the fields of OptionSpec (numbers where they are numbers).
std::string OptionsJson();

}  // namespace quellon
