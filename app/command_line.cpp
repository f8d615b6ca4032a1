#include "app/command_line.h"

#include "app/option_table.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

namespace {

// The table's options that mean something only with -table (not -table itself).
bool IsTableOption(std::string_view name) {
  const OptionRow* row = FindOption(name);
  return row != nullptr && row->group == OptionGroup::TrialTable && name != "-table";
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

std::optional<std::string_view> InformationRequest(const std::vector<std::string>& params) {
  // Position 2 is always the results file; every other position may ask.
  for (size_t i = 0; i < params.size(); ++i) {
    if (i == 1) continue;
    if (IsHelpRequest(params[i])) return std::string_view("--help");
    if (params[i] == "--version") return std::string_view("--version");
  }
  return std::nullopt;
}

void ScanCommandLine(const std::vector<std::string>& params, const Regional& regional,
                     CommandLineState& cl, const std::function<void(std::string_view)>& showMessage,
                     const std::function<bool(const std::string&)>& fileExists) {
  cl.ShowWarnings = true;
  cl.Analysis = Settings{};
  cl.ShowCmdHelpPending = false;
  cl.PctsGiven = false;
  cl.PlotGiven = false;
  cl.PermutationGiven = false;
  cl.Permutation = PermutationSettings{};
  cl.CalibratedGiven = false;
  cl.CsvGiven = false;
  cl.CapacityPlotGiven = false;
  cl.TableGiven = false;
  cl.Import = ImportSettings{};
  cl.RtUnitGiven = false;
  cl.SoasGiven = false;
  cl.OptionValueErrors.clear();
  cl.Figure = FigureOptions{};
  cl.VerticalGiven = false;
  cl.VerticalCsvGiven = false;
  cl.Vertical = VerticalSettings{};
  cl.SingleGiven = cl.SingleCsvGiven = false;
  cl.Single = SingleSettings{};
  cl.AreaGiven = cl.AreaCsvGiven = false;
  cl.SaveDataGiven = false;
  cl.SummaryGiven = false;
  cl.ParamError = false;
  cl.Notices.clear();
  cl.CommandLineMode = params.size() >= 2;

  auto showIllegalParams = [&] {
    showMessage(IllegalParamsMessage);
    cl.ParamError = true;
    cl.ShowCmdHelpPending = true;
  };
  OptionScan scan{params, regional, cl, showIllegalParams, 0, {}, {}, {}};

  if (params.size() == 1) showIllegalParams();
  if (!cl.CommandLineMode) return;

  cl.InputFileName = scan.Param(1);
  cl.OutputFileName = scan.Param(2);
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
  std::vector<bool> isValue(params.size() + 4, false);
  for (size_t i = 3; i <= params.size(); ++i) {
    const std::string& p = params[i - 1];
    const OptionRow* option = FindOption(p);
    if (option == nullptr) {
      if (!isValue[i]) {
        cl.Notices.push_back("Unknown option " + Quoted(p) + " ignored.");
        strays.push_back(p);
      }
      continue;
    }
    scan.values = option->values;
    option->parse(scan, i);
    if (IsTableOption(p)) scan.tableOptionsSeen.push_back(p);
    for (size_t k = 1; k <= scan.values; ++k) isValue[i + k] = true;
  }
  if (!resultsMissing && LooksLikeSeveralDataFiles(cl.InputFileName, cl.OutputFileName, strays,
                                                   fileExists ? fileExists : NamesExistingFile)) {
    // The file names that precede the first option.
    size_t fileNames = 2;
    while (fileNames < params.size() && FindOption(params[fileNames]) == nullptr) ++fileNames;
    usageErrors.push_back(SeveralDataFilesMessage(params, fileNames));
  }
  if (cl.TableGiven) {
    // A value that stands for two conditions would give one of them the other's trials.
    if (auto clash = ConditionValueClash(cl.Import)) scan.tableValueErrors.push_back(*clash);
    // Each SOA's analysis takes its SOAs from the column.
    if (!cl.Import.soaColumn.empty() && cl.SoasGiven)
      scan.tableValueErrors.push_back(
          "Options -soas and -soacolumn cannot be combined: the SOA column gives each analysis "
          "its SOAs (-soas 0 v for an SOA v of 0 or more, -soas |v| 0 below 0).");
    if (cl.Import.soa && cl.Import.soaColumn.empty())
      scan.tableValueErrors.push_back(
          "Option -soa needs -soacolumn: it chooses one SOA of the SOA column.");
    cl.OptionValueErrors = std::move(scan.tableValueErrors);
  } else {
    for (size_t k = 0; k < scan.tableValueErrors.size(); ++k) showIllegalParams();
  }
  cl.OptionValueErrors.insert(cl.OptionValueErrors.end(), scan.valueErrors.begin(),
                              scan.valueErrors.end());
  cl.OptionValueErrors.insert(cl.OptionValueErrors.begin(), usageErrors.begin(), usageErrors.end());
  // The vertical test takes the permutation test's count and seed when they are given.
  if (cl.VerticalGiven || cl.VerticalCsvGiven) {
    if (cl.PermutationGiven) cl.Vertical.permutations = cl.Permutation.permutations;
    cl.Vertical.seed = cl.Permutation.seed;
    cl.Analysis.vertical = cl.Vertical;
  }
  // The calibrated test resamples as many studies as the permutation test draws sign vectors,
  // over its range of points, from its seed.
  if (cl.CalibratedGiven) {
    cl.Analysis.calibrated = CalibratedLike(cl.Permutation);
    if (!cl.PermutationGiven) cl.Analysis.calibrated->resamples = CalibratedSettings{}.resamples;
  }
  // So do each participant's test (the seed) and the area's sign-flip test (both).
  if (cl.SingleGiven || cl.SingleCsvGiven) {
    cl.Single.seed = cl.Permutation.seed;
    cl.Analysis.single = cl.Single;
  }
  if (cl.AreaGiven || cl.AreaCsvGiven) {
    AreaSettings area;
    if (cl.PermutationGiven) area.permutations = cl.Permutation.permutations;
    area.seed = cl.Permutation.seed;
    cl.Analysis.area = area;
  }
  // The table's options mean nothing for a data file of three lines per subject.
  if (!cl.TableGiven) {
    for (const std::string& option : scan.tableOptionsSeen)
      cl.Notices.push_back("Unknown option " + Quoted(option) + " ignored.");
    cl.SaveDataGiven = cl.SummaryGiven = false;
  }
  // After a misplaced file name the notices about the parameters after it only confuse.
  if (!usageErrors.empty()) cl.Notices.clear();
}

}  // namespace quellon
