#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

namespace {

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
  cl = CommandLineState{};
  cl.CommandLineMode = params.size() >= 2;
  auto showIllegalParams = [&] {
    showMessage(IllegalParamsMessage);
    cl.ParamError = true;
    cl.ShowCmdHelpPending = true;
  };
  if (params.size() == 1) showIllegalParams();
  if (!cl.CommandLineMode) return;

  cl.InputFileName = params[0];
  cl.OutputFileName = params[1];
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
  // Bad or missing values: of the table's options (errors only with -table, where a filter
  // silently dropped would analyse the wrong trials), and of the others.
  std::vector<std::string> tableErrors, valueErrors;
  std::vector<std::string> tableOptionsSeen;
  // Parameters after the results file that are neither options nor their values.
  std::vector<std::string> strays;
  // Positions that hold an option's value; every position is still tested as an option.
  std::vector<bool> isValue(params.size() + 4, false);
  for (std::size_t i = 2; i < params.size(); ++i) {
    const std::string& p = params[i];
    const OptionSpec* option = FindOption(p);
    if (option == nullptr) {
      if (!isValue[i]) {
        cl.Notices.push_back("Unknown option " + Quoted(p) + " ignored.");
        strays.push_back(p);
      }
      continue;
    }
    const OptionReading reading =
        ReadOption(*option, std::span<const std::string>(params).subspan(i + 1), regional);
    for (int k = 0; k < reading.illegalValues; ++k) showIllegalParams();
    if (reading.choice) cl.Options.Add(*reading.choice);
    if (!reading.refusal.empty())
      (IsTableOption(*option) ? tableErrors : valueErrors).push_back(reading.refusal);
    if (IsTableOption(*option)) tableOptionsSeen.push_back(p);
    for (std::size_t k = 1; k <= reading.used; ++k) isValue[i + k] = true;
  }
  if (!resultsMissing && LooksLikeSeveralDataFiles(cl.InputFileName, cl.OutputFileName, strays,
                                                   fileExists ? fileExists : NamesExistingFile)) {
    // The file names that precede the first option.
    std::size_t fileNames = 2;
    while (fileNames < params.size() && FindOption(params[fileNames]) == nullptr) ++fileNames;
    usageErrors.push_back(SeveralDataFilesMessage(params, fileNames));
  }
  cl.Settings = ResolveSettings(cl.Options);
  if (cl.Settings.table) {
    cl.OptionValueErrors = std::move(tableErrors);
    cl.OptionValueErrors.insert(cl.OptionValueErrors.end(), cl.Settings.conflicts.begin(),
                                cl.Settings.conflicts.end());
  } else {
    for (std::size_t k = 0; k < tableErrors.size(); ++k) showIllegalParams();
    // The table's options mean nothing for a data file of three lines per subject.
    for (const std::string& option : tableOptionsSeen)
      cl.Notices.push_back("Unknown option " + Quoted(option) + " ignored.");
    cl.Settings.outputs.erase("-savedata");
    cl.Settings.outputs.erase("-summary");
    // Only a plan's choices clash without a table (the table's clashes need one).
    cl.OptionValueErrors = cl.Settings.conflicts;
  }
  cl.OptionValueErrors.insert(cl.OptionValueErrors.end(), valueErrors.begin(), valueErrors.end());
  cl.OptionValueErrors.insert(cl.OptionValueErrors.begin(), usageErrors.begin(), usageErrors.end());
  // After a misplaced file name the notices about the parameters after it only confuse.
  if (!usageErrors.empty()) cl.Notices.clear();
}

}  // namespace quellon
