// The calibrated test (the maximum-t test on bias-corrected bounds) in the report.
#pragma once

#include <string>
#include <vector>
#include "quellon/report.h"

namespace quellon {

// Its report section, after the permutation test's: per tested point the corrected bound's
// mean, the mean bias taken off, t and the family-wise p, then the conclusion.
void AppendCalibratedSection(const AnalysisResult& result, const ReportOptions& options,
                             std::vector<std::string>& lines);

}  // namespace quellon
