// The results of one successful analysis, kept after the run state has moved on: what the
// figure draws and the CSV table lists.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "quellon/analysis.h"

namespace quellon {

// The result value of the library.
using AnalysisSnapshot = AnalysisResult;

// Takes the results of the run that WriteResults has just reported.
// `labels` are the subjects' labels from a trial table, or none.
AnalysisSnapshot TakeSnapshot(const RunState& state, const std::string& dataFileName,
                              const std::vector<std::string>& labels = {});

}  // namespace quellon
