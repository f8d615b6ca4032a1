/// \file
/// A comparison as text: the report section of each group or level (its overall table and
/// conclusion), the comparison's table with its conclusion, and the CSV tables
/// ("-groupcsv", "-contrastcsv").
#pragma once

#include <string>
#include <vector>

#include "quellon/comparison.h"
#include "quellon/figures.h"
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

/// The comparison's figure: each group's (level's) mean d with its 95 % interval (mean ± t
/// .975 with n - 1 df × SE) against the percentile point.
struct ComparisonSeries {
  std::string name;
  std::vector<FigurePoint> mean;  ///< x: point, y: mean d (ms)
  std::vector<double> low, high;  ///< the interval at each point
};
struct ComparisonFigure {
  bool empty = true;
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<ComparisonSeries> series;  ///< A, then B
  std::vector<FigurePoint> marks;        ///< points with p(max) < .05, at the top of the plot
  AxisRange x{0, 1, 0.2, {}};
  AxisRange y{-1, 1, 0.5, {}};
};
ComparisonFigure BuildComparisonFigure(const Comparison& comparison,
                                       const ReportOptions& options = {});

}  // namespace quellon
