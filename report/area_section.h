// The violation area and its group test in the report and as its own CSV table.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// The report section of the violation area (after the other sections).
void AppendAreaSection(const AnalysisResult& result, std::vector<std::string>& lines);

// "-areacsv": subject,label,a,a_plus,a_minus,delta,a_bc,mean_bound,mean_xy,t,p_t,p_signflip;
// a row per subject (the last three empty), then the rows "group,A" and "group,A_bc" with
// the statistic's mean in a and its t, p_t and p_signflip.
std::string AreaCsv(const AnalysisResult& result);

// The header line alone, for a failed analysis.
std::string AreaCsvHeader();

}  // namespace quellon
