// Each participant's own race model test in the report.
#pragma once

#include <string>
#include <vector>
#include "quellon/report.h"

namespace quellon {

// The report section of the single-participant test (after the other sections).
void AppendSingleSection(const AnalysisResult& result, const ReportOptions& options,
                         std::vector<std::string>& lines);

}  // namespace quellon
