/// \file
/// A comparison as text: the report section of each group or level (its overall table and
/// conclusion), the comparison's table with its conclusion, and the CSV tables
/// ("-groupcsv", "-contrastcsv").
#pragma once

#include <string>
#include <vector>

#include "quellon/comparison.h"
#include "quellon/report.h"

namespace quellon {

std::vector<std::string> ComparisonReportLines(const Comparison& comparison,
                                               const ReportOptions& options = {});
/// As the program writes its results file: UTF-8 lines, each ended by CR LF.
std::string ComparisonReportText(const Comparison& comparison, const ReportOptions& options = {});

/// Between groups: row,subject,label,group,point,d,mean_a,mean_b,diff,t,df,p_t,p_fwer; a
/// "subject" row per subject and point (its corrected d) and for its A_bc (point empty), then
/// a "comparison" row per point and for the area (point empty).
std::string GroupComparisonCsv(const Comparison& comparison);
std::string GroupComparisonCsvHeader();
/// Within subjects: row,subject,label,point,d_a,d_b,d,mean_a,mean_b,diff,t,df,p_t,p_fwer in
/// the same way (d = d_a - d_b).
std::string ContrastCsv(const Comparison& comparison);
std::string ContrastCsvHeader();

}  // namespace quellon
