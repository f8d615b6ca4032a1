/// \file
/// The results as text: the report the program writes to its results file, and the CSV tables
/// of the analysis, of each test and of a trial table's import. The numbers of the report take
/// the decimal separator of ReportOptions; the CSV tables always have a period.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quellon/result.h"
#include "quellon/trial_table.h"

namespace quellon {

/// How a report is presented: the data file's name in its header ("" for none) and the
/// decimal separator of its numbers (the user's regional one in the program).
struct ReportOptions {
  std::string dataFileName;
  std::string decimalSeparator = ".";
};

/// The report of a successful analysis, line by line: the overall table, the subjects'
/// tables, the summary measure, then the section of each test that ran.
std::vector<std::string> ReportLines(const AnalysisResult& result,
                                     const ReportOptions& options = {});

/// The same as the program writes its results file: UTF-8 lines, each ended by CR LF.
std::string ReportText(const AnalysisResult& result, const ReportOptions& options = {});

/// The results table ("-csv"): RFC 4180, UTF-8, CR LF line ends, numbers with a period in their
/// shortest exact form. A row per percentile point for the means, then each subject's rows;
/// the permutation and calibrated tests' columns when they ran.
std::string ResultsCsv(const AnalysisResult& result);
/// The header line alone: what a failed analysis leaves, so that scripts see zero rows.
std::string CsvHeader();

/// The vertical test's table ("-verticalcsv"): subject,label,p,time,d,t,p_fwer; a row per
/// subject and point (t and p_fwer empty), then a row per point with subject "group".
std::string VerticalCsv(const AnalysisResult& result);
std::string VerticalCsvHeader();

/// The single-participant test's table ("-singlecsv"): subject,label,n_x,n_y,n_xy,d,t,f_xy,
/// bound,p,a_plus,p_area; the statistics empty for a subject not tested alone.
std::string SingleCsv(const AnalysisResult& result);
std::string SingleCsvHeader();

/// The violation area's table ("-areacsv"): a row per subject, then the rows "group,A" and
/// "group,A_bc" with their tests.
std::string AreaCsv(const AnalysisResult& result);
std::string AreaCsvHeader();

/// What an import of a trial table kept and why it left rows out ("-summary"): one row per
/// subject, then the row "total". A table of several files has the column file after label.
std::string ImportSummaryCsv(const TrialImport& table);

/// One line on how the table was read: "Read as Windows-1252. 1 line before the header
/// skipped (not a header row). 2 repeated header rows skipped."
std::string ImportNotes(const TrialImport& table);

/// The live counts of an import with these settings, as the import dialog and the page show
/// them: "20 subjects. Trials kept: X 1000, Y 1000, XY 1000. Not used: ..."
std::string ImportCountsText(const TrialImport& table, const ImportSettings& settings);

}  // namespace quellon
