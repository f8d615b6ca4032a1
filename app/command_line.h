// The command line: batch mode with its option scan, or rejection of a single parameter.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/options.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

#include "quellon/message_text.h"

namespace quellon {

struct CommandLineState {
  bool CommandLineMode = false;  // two parameters or more: a batch run
  std::string InputFileName;
  std::string OutputFileName;
  Choices Options;            // the options given, with their values
  ResolvedSettings Settings;  // what they set (ResolveSettings)
  // Bad values of the table's options with -table, bad values of the others, choices that
  // cannot go together and misplaced file names: the run stops before reading anything.
  std::vector<std::string> OptionValueErrors;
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
