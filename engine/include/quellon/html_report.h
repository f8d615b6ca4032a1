/// \file
/// The report for a paper: one self-contained HTML file (inline CSS and SVG figures, no
/// script, nothing fetched from outside the file) with the data and how they were read, each
/// test's table, figure and results in APA style, a methods paragraph with its references
/// (APA and BibTeX) and what reproduces the analysis. Every front end builds it from the same
/// inputs, so that the same settings give the same bytes, the date and the paths aside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/comparison.h"
#include "quellon/options.h"
#include "quellon/planner.h"
#include "quellon/result.h"
#include "quellon/study.h"
#include "quellon/trial_table.h"

namespace quellon {

/// The SHA-256 of bytes, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

/// A data file the analysis read: its name as the front end shows it, its size and hash.
struct HtmlDataFile {
  std::string name;
  std::uint64_t bytes = 0;
  std::string sha256;
};
/// The entry of a file from its bytes.
HtmlDataFile HtmlDataFileOf(std::string name, std::string_view bytes);

/// What the report says besides the result: where the data came from and how they were read,
/// and what reproduces the analysis.
struct HtmlReportContext {
  std::string dataName;             ///< the data's name in the title ("" for none)
  std::vector<HtmlDataFile> files;  ///< the files read (none for a package's data frame)
  /// The trial table's import and its choices; null for data lines.
  const TrialImport* table = nullptr;
  ImportSettings import;
  /// The study analysed (for the trials per condition); null when not at hand.
  const Study* study = nullptr;
  std::string version;  ///< "1.5"
  /// The command line that reproduces the analysis (the batch run's equivalent of the
  /// window's, the page's or a package's settings).
  std::string command;
  std::uint64_t seed = 1;  ///< the run's seed (-seed)
  std::string date;        ///< "2027-01-04"
};

/// The context of a package's data frame (no file): its import and study (null for none),
/// the batch run that reproduces the keywords' choices with its files named DATA and
/// results.txt, the seed and today's date.
HtmlReportContext HtmlFrameContext(const Choices& choices, const ResolvedSettings& resolved,
                                   const TrialImport* table, const Study* study);

/// The report of an analysis.
std::string HtmlReport(const AnalysisResult& result, const HtmlReportContext& context);

/// The report of a plan: its settings, the power and size tables, the figure, the smallest
/// designs, the preregistration paragraph (`paragraph`, as the text report has it) and its
/// references.
std::string HtmlPlanReport(const PlanResult& plan, const std::vector<std::string>& reportLines,
                           const std::string& paragraph, const HtmlReportContext& context);

/// The report of a comparison between groups or levels: each group's or level's overall table,
/// the comparison's table, figure and results in APA style, methods and references.
std::string HtmlComparisonReport(const Comparison& comparison, const HtmlReportContext& context);

/// A p value as APA writes it: "= .012", "< .001", "= 1.000"; never a leading zero.
std::string ApaP(double p);
/// A statistic with two decimals and an ASCII minus ("-1.25"); "inf" where infinite.
std::string ApaStatistic(double value);

/// Today's date (UTC) as YYYY-MM-DD; SOURCE_DATE_EPOCH, when set to seconds, fixes it (for
/// reproducible files).
std::string ReportDate();

}  // namespace quellon
