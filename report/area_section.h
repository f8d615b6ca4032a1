// The violation area and its group test in the report.
#pragma once

#include <string>
#include <vector>
#include "quellon/report.h"

namespace quellon {

// The report section of the violation area (after the other sections).
void AppendAreaSection(const AnalysisResult& result, const ReportOptions& options,
                       std::vector<std::string>& lines);

}  // namespace quellon
