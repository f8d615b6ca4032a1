// The command line: batch mode with its option scan, or rejection of a single parameter.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/figure_options.h"
#include "app/option_table.h"
#include "quellon/analysis.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

#include "quellon/message_text.h"

namespace quellon {

struct CommandLineState {
  bool CommandLineMode = false;  // two parameters or more: a batch run
  bool ShowWarnings = true;      // "-skipwarnings" clears it
  // The analyses asked for: the SOAs, the Grice bound, the capacity test and its design, the
  // vertical test (set after the scan from VerticalGiven and Vertical).
  Settings Analysis;
  VerticalSettings Vertical;  // "-verticalpoints" and the permutation test's count and seed
  std::string InputFileName;
  std::string OutputFileName;
  bool PctsGiven = false;
  std::string PctsText;
  bool PlotGiven = false;
  std::string PlotFileName;       // the figure file of "-plot"
  bool PermutationGiven = false;  // "-permutations" with a valid count: run the test
  PermutationSettings Permutation;
  bool CalibratedGiven = false;  // "-calibrated": with the permutation test's count, range, seed
  bool CsvGiven = false;
  std::string CsvFileName;
  bool CapacityPlotGiven = false;
  std::string CapacityPlotFileName;  // the C(t) figure of "-capacityplot"
  FigureOptions Figure;              // "-plotsize", "-plotdpi", "-plottitle": both figures
  bool VerticalGiven = false;        // "-vertical": the vertical test
  bool VerticalCsvGiven = false;
  std::string VerticalCsvFileName;  // "-verticalcsv"
  bool SingleGiven = false;         // "-single": each participant's own test
  SingleSettings Single;            // "-resamples", and the seed of "-seed"
  bool SingleCsvGiven = false;
  std::string SingleCsvFileName;  // "-singlecsv"
  bool AreaGiven = false;         // "-area": the violation area and its group test
  bool AreaCsvGiven = false;
  std::string AreaCsvFileName;  // "-areacsv"
  // A trial table as the data file ("-table" and its options).
  bool TableGiven = false;
  ImportSettings Import;
  bool RtUnitGiven = false;  // "-rtunit": no warning about RTs that look like seconds
  bool SoasGiven = false;    // "-soas"
  // Bad values of the table's options with -table, and of the figure's options: the run
  // stops before reading anything.
  std::vector<std::string> OptionValueErrors;
  bool SaveDataGiven = false;
  std::string SaveDataFileName;  // the three data lines made from the table
  bool SummaryGiven = false;
  std::string SummaryFileName;  // the import summary as CSV
  bool ParamError = false;
  bool ShowCmdHelpPending = false;
  // Lines for standard error: unknown options, file name options without a name. They never
  // open a message box, so a batch run does not wait for them.
  std::vector<std::string> Notices;
};

inline constexpr std::string_view IllegalParamsMessage = "Illegal command line parameters!";

// A command line that stops the batch run before anything is read or written: an option's
// bad or missing value, a misplaced file name. The message is the program's own.
class OptionError : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// "--help" when a parameter asks for the usage, "--version" when one asks for the version
// (position 2, always the results file, excepted); nothing otherwise.
std::optional<std::string_view> InformationRequest(const std::vector<std::string>& params);

// True when the name is that of an existing file or folder.
bool NamesExistingFile(const std::string& name);

// Start-up's reading of the parameters (the program's name excluded) into the command-line
// state; numbers in option values have the regional separators. Each rejection
// is shown through showMessage as it is found. `fileExists` tells whether a parameter names
// an existing file (several data files given where one was meant); the file system's
// answer (NamesExistingFile) when it is empty.
void ScanCommandLine(const std::vector<std::string>& params, const Regional& regional,
                     CommandLineState& cl, const std::function<void(std::string_view)>& showMessage,
                     const std::function<bool(const std::string&)>& fileExists = {});

}  // namespace quellon
