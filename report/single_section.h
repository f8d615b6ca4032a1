// Each participant's own race model test in the report and as its own CSV table.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

// The report section of the single-participant test (after the other sections).
void AppendSingleSection(const AnalysisResult& result, std::vector<std::string>& lines);

// "-singlecsv": subject,label,n_x,n_y,n_xy,d,t,f_xy,bound,p,a_plus,p_area; a row per subject
// (the statistics empty for a subject that could not be tested alone).
std::string SingleCsv(const AnalysisResult& result);

// The header line alone, for a failed analysis.
std::string SingleCsvHeader();

}  // namespace quellon
