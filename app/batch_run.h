// The batch run: load the data file, analyse, write the report, save the results file.
#pragma once

#include <string>

#include "app/command_line.h"
#include "engine/host.h"
#include "engine/run_state.h"

namespace quellon {

// What a batch run needs of the main window beyond the analysis host: its boxes moved to
// and from files and the percentile edit's text.
class BatchHost : public Host {
 public:
  // Replace the data lines by the file's lines; FileError when it cannot be read.
  virtual void LoadDataFile(const std::string& fileName) = 0;
  virtual void SetNPctilesText(const std::string& text) = 0;
  // Save the result lines to the file; FileError when it cannot be created.
  virtual void SaveResultsFile(const std::string& fileName) = 0;
};

// Errors that reach the default error report (file errors, a percentile count that is not
// an integer) propagate as exceptions and the remaining steps are skipped.
void RunFromCommandLine(RunState& state, const CommandLineState& cl, BatchHost& host);

}  // namespace quellon
