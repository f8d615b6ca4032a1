// The result value of an analysis, taken from the run state once its results are computed.
#pragma once

#include <string>
#include <vector>

#include "core/analysis_work.h"
#include "quellon/analysis.h"

namespace quellon {

// The numbers of the run that ComputeResults has just completed (ok is left false: the
// caller knows whether the run succeeded). `labels` are the subjects' labels from a trial
// table, or none.
AnalysisResult ResultOf(const AnalysisWork& state, const std::vector<std::string>& labels = {});

}  // namespace quellon
