// The vertical test in the report and as its own CSV table.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// The report section of the vertical test (after the other sections).
void AppendVerticalSection(const AnalysisResult& result, std::vector<std::string>& lines);

// "-verticalcsv": subject,label,p,time,d,t,p_fwer; a row per subject and point (t and p_fwer
// empty), then a row per point with subject "group" (time and d the means).
std::string VerticalCsv(const AnalysisResult& result);

// The header line alone, for a failed analysis.
std::string VerticalCsvHeader();

}  // namespace quellon
