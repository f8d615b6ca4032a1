#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "engine/message_text.h"
#include "engine/text_to_number.h"
#include "engine/vertical.h"

namespace quellon {

namespace {

// Every option with the number of values that follow it.
struct OptionArity {
  std::string_view name;
  size_t values;
};
constexpr std::array<OptionArity, 31> Options = {{
    {"-skipwarnings", 0},
    {"-soas", 2},
    {"-pcts", 1},
    {"-percentiles", 1},
    {"-npcts", 1},
    {"-plot", 1},
    {"-permutations", 1},
    {"-permrange", 2},
    {"-seed", 1},
    {"-csv", 1},
    // The trial table's options; all but -table take effect only with it.
    {"-table", 3},
    {"-conditions", 3},
    {"-keep", 2},
    {"-drop", 2},
    {"-rtrange", 2},
    {"-rtunit", 1},
    {"-skiprows", 1},
    {"-decimal", 1},
    {"-savedata", 1},
    {"-summary", 1},
    {"-grice", 0},
    {"-capacity", 0},
    {"-capacityplot", 1},
    // The figures' size, resolution and title.
    {"-plotsize", 1},
    {"-plotdpi", 1},
    {"-plottitle", 1},
    // The vertical test, and the catch trials of a trial table.
    {"-vertical", 0},
    {"-vpoints", 3},
    {"-verticalcsv", 1},
    {"-catch", 1},
    {"-design", 1},
}};

// The options whose value is the name of a file to write.
struct FileOption {
  std::string_view name;
  bool CommandLineState::*given;
  std::string CommandLineState::*fileName;
};
constexpr FileOption FileOptions[] = {
    {"-plot", &CommandLineState::PlotGiven, &CommandLineState::PlotFileName},
    {"-csv", &CommandLineState::CsvGiven, &CommandLineState::CsvFileName},
    {"-capacityplot", &CommandLineState::CapacityPlotGiven,
     &CommandLineState::CapacityPlotFileName},
    {"-savedata", &CommandLineState::SaveDataGiven, &CommandLineState::SaveDataFileName},
    {"-summary", &CommandLineState::SummaryGiven, &CommandLineState::SummaryFileName},
    {"-verticalcsv", &CommandLineState::VerticalCsvGiven, &CommandLineState::VerticalCsvFileName},
};

bool IsTableOption(std::string_view name) {
  return name == "-conditions" || name == "-keep" || name == "-drop" || name == "-rtrange" ||
         name == "-rtunit" || name == "-skiprows" || name == "-decimal" || name == "-savedata" ||
         name == "-summary" || name == "-catch";
}

const OptionArity* FindOption(std::string_view text) {
  for (const OptionArity& option : Options)
    if (option.name == text) return &option;
  return nullptr;
}

// The extension of a file name, lower case, without the dot ("" when it has none).
std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// A shell pattern where one data file was meant (quellon data/*.csv results.txt ...) puts
// the second data file where the results file belongs: it would be replaced by a report.
// Signs of that: a parameter after the results file that is no option and no option's value
// names an existing file; or such a parameter is a name (not a number), and the results
// file exists with the data file's extension.
bool LooksLikeSeveralDataFiles(const std::string& dataFile, const std::string& resultsFile,
                               const std::vector<std::string>& strays,
                               const std::function<bool(const std::string&)>& exists) {
  bool nameLike = false;
  for (const std::string& stray : strays) {
    if (!stray.empty() && exists(stray)) return true;
    if (!stray.empty() && stray[0] != '-' && !TryTextToReal(stray, Regional{})) nameLike = true;
  }
  const std::string ext = LowerExtension(dataFile);
  return nameLike && !ext.empty() && ext == LowerExtension(resultsFile) && exists(resultsFile);
}

std::string SeveralDataFilesMessage(const std::vector<std::string>& params, size_t fileNames) {
  std::string names;
  const size_t shown = std::min<size_t>(fileNames, 3);
  for (size_t k = 0; k < shown; ++k) names += (k > 0 ? ", " : "") + Quoted(params[k]);
  if (fileNames > shown) names += " and " + std::to_string(fileNames - shown) + " more";
  return "Several data files were given (a pattern such as data/*.csv?): " + names +
         ". None of them was read or written: give one data file, then the results file, then "
         "the options.";
}

}  // namespace

bool NamesExistingFile(const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::exists(std::filesystem::path(name), error);
}

bool IsHelpRequest(std::string_view param) {
  return param == "--help" || param == "-h" || param == "-help";
}

std::optional<std::string_view> InformationRequest(const std::vector<std::string>& params) {
  // Position 2 is always the results file; every other position may ask.
  for (size_t i = 0; i < params.size(); ++i) {
    if (i == 1) continue;
    if (IsHelpRequest(params[i])) return std::string_view("--help");
    if (params[i] == "--version") return std::string_view("--version");
  }
  return std::nullopt;
}

void ScanCommandLine(const std::vector<std::string>& params, RunState& state, CommandLineState& cl,
                     const std::function<void(std::string_view)>& showMessage,
                     const std::function<bool(const std::string&)>& fileExists) {
  state.ShowWarnings = true;
  state.GriceWanted = false;
  state.CapacityWanted = false;
  cl.ShowCmdHelpPending = false;
  cl.PctsGiven = false;
  cl.PlotGiven = false;
  cl.PermutationGiven = false;
  cl.Permutation = PermutationSettings{};
  cl.CsvGiven = false;
  cl.CapacityPlotGiven = false;
  cl.TableGiven = false;
  cl.Import = ImportSettings{};
  cl.RtUnitGiven = false;
  cl.OptionValueErrors.clear();
  cl.Figure = FigureOptions{};
  cl.VerticalGiven = false;
  state.CapacityAndDesign = false;
  cl.VerticalCsvGiven = false;
  state.VerticalWanted = false;
  state.Vertical.Settings = VerticalSettings{};
  cl.SaveDataGiven = false;
  cl.SummaryGiven = false;
  cl.ParamError = false;
  cl.Notices.clear();
  state.CommandLineMode = params.size() >= 2;

  auto showIllegalParams = [&] {
    showMessage(IllegalParamsMessage);
    cl.ParamError = true;
    cl.ShowCmdHelpPending = true;
  };
  // Parameters are numbered from 1; beyond the last one reads as an empty text.
  auto param = [&](size_t i) -> std::string {
    return i >= 1 && i <= params.size() ? params[i - 1] : std::string();
  };
  // What an option was given instead of the values it needs, for its message: nothing when
  // it stands last, else the parameters that follow it (up to `count`).
  auto givenInstead = [&](size_t i, size_t count) -> std::string {
    if (i + 1 > params.size()) return {};
    std::string given;
    for (size_t k = 1; k <= count && i + k <= params.size(); ++k) {
      if (k > 1) given += ' ';
      given += param(i + k);
    }
    return ", not " + Quoted(given);
  };

  // Values that must be there and must not be options themselves (column names, filters).
  auto valuesAfter = [&](size_t i, size_t count) -> std::optional<std::vector<std::string>> {
    std::vector<std::string> values;
    for (size_t k = 1; k <= count; ++k) {
      std::string value = param(i + k);
      if (i + k > params.size() || FindOption(value) != nullptr || IsHelpRequest(value))
        return std::nullopt;
      values.push_back(std::move(value));
    }
    return values;
  };
  std::vector<std::string> tableOptionsSeen;
  // Bad or missing values of the options that do not belong to a trial table: the run stops
  // before anything is read or written.
  std::vector<std::string> figureValueErrors;
  // Bad values of the table's options: errors that stop a table run (a filter silently
  // dropped would analyse the wrong trials); without -table, today's generic message.
  std::vector<std::string> tableValueErrors;
  auto badTableValue = [&](std::string_view option, std::string_view needs, size_t i,
                           size_t count) {
    std::string given;
    for (size_t k = 1; k <= count; ++k) {
      if (k > 1) given += ' ';
      given += param(i + k);
    }
    tableValueErrors.push_back("Option " + std::string(option) + " needs " + std::string(needs) +
                               ", not " + Quoted(given) + ".");
  };
  // Values that are missing or are options themselves: "Option -keep needs a column and a
  // value." when nothing follows, else what followed is named.
  auto missingValues = [&](std::vector<std::string>& errors, std::string_view option,
                           std::string_view needs, size_t i, size_t count) {
    errors.push_back("Option " + std::string(option) + " needs " + std::string(needs) +
                     givenInstead(i, count) + ".");
  };
  // A file name option's value must be there and must not be an option itself.
  auto fileNameAfter = [&](size_t i, std::string_view option) -> std::optional<std::string> {
    const std::string value = param(i + 1);
    if (i + 1 > params.size() || value.empty() || FindOption(value) != nullptr ||
        IsHelpRequest(value)) {
      missingValues(IsTableOption(option) ? tableValueErrors : figureValueErrors, option,
                    "a file name", i, 1);
      return std::nullopt;
    }
    return value;
  };

  if (params.size() == 1) showIllegalParams();
  if (!state.CommandLineMode) return;

  cl.InputFileName = param(1);
  cl.OutputFileName = param(2);
  // Errors that stop the run before anything is read or written, whatever the options.
  std::vector<std::string> usageErrors;
  // A forgotten results file ("quellon study.txt -pcts 20") would make a report named after
  // an option, and every later parameter would be read one place off.
  const bool resultsMissing = FindOption(cl.OutputFileName) != nullptr;
  if (resultsMissing) {
    usageErrors.push_back("The results file is missing: the second parameter, " +
                          Quoted(cl.OutputFileName) +
                          ", is an option. Nothing was written: give the data file, then the "
                          "results file, then the options.");
  }
  // Parameters after the results file that are neither options nor their values.
  std::vector<std::string> strays;
  // Positions that hold an option's value; every position is still tested as an option.
  std::vector<bool> isValue(params.size() + 3, false);
  for (size_t i = 3; i <= params.size(); ++i) {
    const std::string& p = params[i - 1];
    const OptionArity* option = FindOption(p);
    if (option == nullptr) {
      if (!isValue[i]) {
        cl.Notices.push_back("Unknown option " + Quoted(p) + " ignored.");
        strays.push_back(p);
      }
      continue;
    }
    size_t values = option->values;
    if (p == "-skipwarnings") state.ShowWarnings = false;
    if (p == "-soas") {
      if (auto v = TryTextToReal(param(i + 1), state.Separators))
        state.SOAX = *v;
      else
        showIllegalParams();
      if (auto v = TryTextToReal(param(i + 2), state.Separators))
        state.SOAY = *v;
      else
        showIllegalParams();
    }
    if (p == "-pcts" || p == "-percentiles" || p == "-npcts") {
      cl.PctsGiven = true;
      cl.PctsText = param(i + 1);
    }
    if (p == "-permutations") {
      const auto k = TryTextToInt(param(i + 1));
      if (k && *k >= 1 && *k <= MaxPermutations) {
        cl.PermutationGiven = true;
        cl.Permutation.Permutations = *k;
      } else {
        figureValueErrors.push_back("Option -permutations needs a whole number from 1 to " +
                                    std::to_string(MaxPermutations) + ", not " +
                                    Quoted(param(i + 1)) + ".");
      }
    }
    if (p == "-permrange") {
      const auto low = TryTextToReal(param(i + 1), state.Separators);
      const auto high = TryTextToReal(param(i + 2), state.Separators);
      if (low && high && *low <= *high) {
        cl.Permutation.Low = *low;
        cl.Permutation.High = *high;
      } else {
        figureValueErrors.push_back(
            "Option -permrange needs two numbers LO HI with LO <= HI (the percentile points "
            "to test, between 0 and 1), not " +
            Quoted(param(i + 1) + ' ' + param(i + 2)) + ".");
      }
    }
    if (p == "-seed") {
      if (auto v = TryTextToUInt64(param(i + 1)))
        cl.Permutation.Seed = *v;
      else
        figureValueErrors.push_back(
            "Option -seed needs a whole number from 0 to 18446744073709551615, not " +
            Quoted(param(i + 1)) + ".");
    }
    if (p == "-grice") state.GriceWanted = true;
    if (p == "-vertical") cl.VerticalGiven = true;
    if (p == "-design") {
      const std::string design = param(i + 1);
      if (design == "and" || design == "or")
        state.CapacityAndDesign = design == "and";
      else
        figureValueErrors.push_back("Option -design needs and or or, not " + Quoted(design) + ".");
    }
    if (p == "-vpoints") {
      const auto low = TryTextToReal(param(i + 1), state.Separators);
      const auto high = TryTextToReal(param(i + 2), state.Separators);
      const auto step = TryTextToReal(param(i + 3), state.Separators);
      VerticalSettings points = state.Vertical.Settings;
      if (low && high && step) {
        points.Low = *low;
        points.High = *high;
        points.Step = *step;
      }
      if (low && high && step && *low > 0 && *low <= *high && *high < 1 && *step > 0 &&
          VerticalPoints(points).size() > MaxVerticalPoints) {
        figureValueErrors.push_back(
            "Option -vpoints gives more than " + std::to_string(MaxVerticalPoints) +
            " points from LO to HI by STEP; a larger STEP, not " +
            Quoted(param(i + 1) + ' ' + param(i + 2) + ' ' + param(i + 3)) + ".");
      } else if (low && high && step && *low > 0 && *low <= *high && *high < 1 && *step > 0) {
        state.Vertical.Settings = points;
      } else {
        figureValueErrors.push_back(
            "Option -vpoints needs three numbers LO HI STEP with 0 < LO <= HI < 1 and STEP > 0, "
            "not " +
            Quoted(param(i + 1) + ' ' + param(i + 2) + ' ' + param(i + 3)) + ".");
      }
    }
    if (p == "-catch") {
      if (auto value = valuesAfter(i, 1)) {
        cl.Import.catchValue = (*value)[0];
      } else {
        missingValues(tableValueErrors, p, "the condition value of catch trials", i, 1);
        values = 0;
      }
    }
    if (p == "-capacity") state.CapacityWanted = true;
    for (const FileOption& option : FileOptions) {
      if (p != option.name) continue;
      if (auto name = fileNameAfter(i, p)) {
        cl.*option.given = true;
        cl.*option.fileName = *name;
      } else {
        values = 0;
      }
    }
    if (p == "-capacityplot" && cl.CapacityPlotGiven) state.CapacityWanted = true;
    if (IsTableOption(p)) tableOptionsSeen.push_back(p);
    if (p == "-table") {
      if (auto names = valuesAfter(i, 3)) {
        cl.TableGiven = true;
        cl.Import.subjectColumn = (*names)[0];
        cl.Import.conditionColumn = (*names)[1];
        cl.Import.rtColumn = (*names)[2];
      } else {
        missingValues(figureValueErrors, p, "the subject, condition and RT column names", i, 3);
        values = 0;
      }
    }
    if (p == "-conditions") {
      if (auto names = valuesAfter(i, 3)) {
        for (int c = 0; c < 3; ++c) cl.Import.conditionValues[c] = (*names)[c];
      } else {
        missingValues(tableValueErrors, p, "the values of X, Y and XY", i, 3);
        values = 0;
      }
    }
    if (p == "-keep" || p == "-drop") {
      if (auto filter = valuesAfter(i, 2)) {
        (p == "-keep" ? cl.Import.keep : cl.Import.drop).push_back({(*filter)[0], (*filter)[1]});
      } else {
        missingValues(tableValueErrors, p, "a column and a value", i, 2);
        values = 0;
      }
    }
    if (p == "-rtrange") {
      const auto low = TryTextToReal(param(i + 1), state.Separators);
      const auto high = TryTextToReal(param(i + 2), state.Separators);
      if (low && high && *low <= *high) {
        cl.Import.rangeGiven = true;
        cl.Import.rtMin = *low;
        cl.Import.rtMax = *high;
      } else if (low && high) {
        badTableValue(p, "two numbers (MIN MAX) with MIN <= MAX", i, 2);
      } else {
        badTableValue(p, "two numbers (MIN MAX)", i, 2);
      }
    }
    if (p == "-rtunit") {
      const std::string unit = param(i + 1);
      if (unit == "s" || unit == "ms") {
        cl.Import.rtInSeconds = unit == "s";
        cl.RtUnitGiven = true;
      } else {
        badTableValue(p, "s or ms", i, 1);
      }
    }
    if (p == "-skiprows") {
      const auto n = TryTextToInt(param(i + 1));
      if (n && *n >= 0)
        cl.Import.skipRows = *n;
      else
        badTableValue(p, "a number of lines", i, 1);
    }
    if (p == "-decimal") {
      const std::string mark = param(i + 1);
      if (mark == "comma" || mark == "period")
        cl.Import.decimal = mark == "comma" ? DecimalMark::Comma : DecimalMark::Period;
      else
        badTableValue(p, "comma or period", i, 1);
    }
    if (p == "-plotsize") {
      if (const auto size = ParseFigureSize(param(i + 1))) {
        cl.Figure.widthInches = size->first;
        cl.Figure.heightInches = size->second;
      } else {
        figureValueErrors.push_back(
            "Option -plotsize needs WIDTHxHEIGHT in cm or in, each side from 2 to 100 cm "
            "(e.g. 16x10cm), not " +
            Quoted(param(i + 1)) + ".");
      }
    }
    if (p == "-plotdpi") {
      if (const auto dpi = ParseFigureDpi(param(i + 1)))
        cl.Figure.dpi = *dpi;
      else
        figureValueErrors.push_back("Option -plotdpi needs a whole number from 50 to 1200, not " +
                                    Quoted(param(i + 1)) + ".");
    }
    if (p == "-plottitle") {
      // Any text, the empty one included (no title); only a missing value is an error.
      if (i + 1 <= params.size())
        cl.Figure.title = param(i + 1);
      else
        figureValueErrors.push_back("Option -plottitle needs a text (\"\" for no title).");
    }
    for (size_t k = 1; k <= values; ++k) isValue[i + k] = true;
  }
  if (!resultsMissing && LooksLikeSeveralDataFiles(cl.InputFileName, cl.OutputFileName, strays,
                                                   fileExists ? fileExists : NamesExistingFile)) {
    // The file names that precede the first option.
    size_t fileNames = 2;
    while (fileNames < params.size() && FindOption(params[fileNames]) == nullptr) ++fileNames;
    usageErrors.push_back(SeveralDataFilesMessage(params, fileNames));
  }
  if (cl.TableGiven) {
    cl.OptionValueErrors = std::move(tableValueErrors);
  } else {
    for (size_t k = 0; k < tableValueErrors.size(); ++k) showIllegalParams();
  }
  cl.OptionValueErrors.insert(cl.OptionValueErrors.end(), figureValueErrors.begin(),
                              figureValueErrors.end());
  cl.OptionValueErrors.insert(cl.OptionValueErrors.begin(), usageErrors.begin(), usageErrors.end());
  // The vertical test takes the permutation test's count and seed when they are given.
  if (cl.VerticalGiven || cl.VerticalCsvGiven) {
    state.VerticalWanted = true;
    if (cl.PermutationGiven) state.Vertical.Settings.Permutations = cl.Permutation.Permutations;
    state.Vertical.Settings.Seed = cl.Permutation.Seed;
  }
  // The table's options mean nothing for a data file of three lines per subject.
  if (!cl.TableGiven) {
    for (const std::string& option : tableOptionsSeen)
      cl.Notices.push_back("Unknown option " + Quoted(option) + " ignored.");
    cl.SaveDataGiven = cl.SummaryGiven = false;
  }
  // After a misplaced file name the notices about the parameters after it only confuse.
  if (!usageErrors.empty()) cl.Notices.clear();
}

}  // namespace quellon
