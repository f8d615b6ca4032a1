// The vertical test in the report.
#pragma once

#include <string>
#include <vector>
#include "quellon/report.h"

namespace quellon {

// The report section of the vertical test (after the other sections).
void AppendVerticalSection(const AnalysisResult& result, const ReportOptions& options,
                           std::vector<std::string>& lines);

}  // namespace quellon
