// The comparisons' report sections and CSV tables.
#include "quellon/comparison_report.h"

#include <cmath>

#include "quellon/format_fixed.h"
#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "report/csv_export.h"

namespace quellon {

namespace {

// A group's or level's analysis: its overall table and conclusion, the lines before the
// first subject's table.
void OverallSection(std::vector<std::string>& lines, const AnalysisResult& result,
                    const std::string& heading, const ReportOptions& options) {
  lines.push_back(heading);
  // A failed analysis leaves its cause in the report instead of tables, and the caller goes on
  // with the sections after it.
  if (!result.ok) {
    lines.push_back("The analysis failed: " + result.failureCause + ".");
    lines.emplace_back();
    return;
  }
  // The full report is built and then cut before the first subject's heading. The cut looks for
  // the heading's exact opening words, so a change of that wording in ReportLines must be made
  // here too; without a match the whole report is kept.
  std::vector<std::string> report = ReportLines(result, options);
  std::size_t end = 0;
  while (end < report.size() && report[end].rfind(" ****** Results for Subject", 0) != 0) ++end;
  while (end > 0 && report[end - 1].empty()) --end;
  // Trailing blank lines were dropped above, so exactly two blank lines follow, however the report
  // ended.
  lines.insert(lines.end(), report.begin(), report.begin() + static_cast<long>(end));
  lines.emplace_back();
  lines.emplace_back();
}

std::string Fixed(double v, int width, int decimals, const ReportOptions& o) {
  if (std::isinf(v))
    return std::string(static_cast<std::size_t>(std::max(0, width - 3)), ' ') +
           (v > 0 ? "inf" : "-in");
  return FormatFixed(v, width, decimals, o.decimalSeparator);
}

// NaN becomes an empty CSV field, so a value that does not apply leaves its column blank.
std::string Number(double v) {
  return std::isnan(v) ? std::string() : ShortestDouble(v);
}

}  // namespace

// Puts the two separate analyses first, A before B, then the comparison: its method in words, a
// row per point, the area's row and the conclusions. The wording depends on withinSubjects; the
// table has the same columns for both designs.
std::vector<std::string> ComparisonReportLines(const Comparison& c, const ReportOptions& o) {
  std::vector<std::string> lines;
  const std::string a = Quoted(c.nameA), b = Quoted(c.nameB), column = Quoted(c.column);
  const std::string kind = c.withinSubjects ? "Level " : "Group ";
  OverallSection(lines, c.analysisA,
                 "****** " + kind + a + " of " + column + " (" + std::to_string(c.subjectsA) +
                     " subjects) ******",
                 o);
  OverallSection(lines, c.analysisB,
                 "****** " + kind + b + " of " + column + " (" + std::to_string(c.subjectsB) +
                     " subjects) ******",
                 o);
  // Within subjects the same people give both levels, so one count, subjectsA, is stated; the
  // group comparison states both.
  if (c.withinSubjects) {
    lines.push_back("Contrast of the violation within subjects: level " + a + " minus level " + b +
                    " of " + column + " (" + std::to_string(c.subjectsA) + " subjects)");
    lines.push_back("d = Bound - XY of each subject and level, its bound less its bias (" +
                    std::to_string(c.settings.permutations) + " resamples at its bound, seed " +
                    std::to_string(c.settings.seed) + ");");
    lines.push_back(
        "paired t of d at A minus d at B, two-sided p; p(max): " + std::to_string(c.permutations) +
        (c.exact ? " sign vectors (all)" : " sign vectors (random)") + ".");
  } else {
    lines.push_back("Comparison of the violation between groups " + a + " and " + b + " of " +
                    column + " (" + std::to_string(c.subjectsA) + " and " +
                    std::to_string(c.subjectsB) + " subjects)");
    lines.push_back("d = Bound - XY of each subject, its bound less its bias (" +
                    std::to_string(c.settings.permutations) + " resamples at its bound, seed " +
                    std::to_string(c.settings.seed) + ");");
    lines.push_back("Welch's t of group A's mean d minus group B's, two-sided p; p(max): " +
                    std::to_string(c.permutations) + " random reassignments of the labels.");
  }
  lines.push_back("  Pct   mean A   mean B     diff       t      df       p  p(max)");
  lines.push_back("=====  =======  =======  =======  ======  ======  ======  ======");
  // The caller supplies the five-character first column, since the area's row has a name where the
  // others have a percentile.
  const auto row = [&](const std::string& first, const ComparisonRow& r) {
    return first + "  " + Fixed(r.meanA, 7, 2, o) + "  " + Fixed(r.meanB, 7, 2, o) + "  " +
           Fixed(r.diff, 7, 2, o) + "  " + Fixed(r.t, 6, 3, o) + "  " + Fixed(r.df, 6, 1, o) +
           "  " + Fixed(r.pT, 6, 4, o) + "  " + Fixed(r.pFwer, 6, 4, o);
  };
  // The p(max) values are already corrected for the number of points, so the smallest one decides
  // for the whole family: 0.21, 0.032 and 0.4 give 0.032, a difference. Starting at 1 means that
  // no rows give no significant difference.
  double smallest = 1.0;
  for (const ComparisonRow& r : c.rows) {
    lines.push_back(row(Fixed(r.point, 5, 3, o), r));
    smallest = std::min(smallest, r.pFwer);
  }
  // The area is a test of its own and does not enter the smallest p above; its result gets its own
  // closing sentence.
  lines.push_back(row(" A_bc", c.area) + "   (area, ms; p(max) its own)");
  lines.emplace_back();
  const std::string what = c.withinSubjects ? "levels" : "groups";
  std::string conclusion =
      smallest < 0.05 ? "Conclusion: The violation differs between the " + what +
                            ", family-wise p = " + Fixed(smallest, 0, 4, o) + "."
                      : "Conclusion: No significant difference of the violation between the " +
                            what + ", family-wise p = " + Fixed(smallest, 0, 4, o) + ".";
  lines.push_back(conclusion);
  lines.push_back("The area A_bc: t = " + Fixed(c.area.t, 0, 3, o) +
                  ", p = " + Fixed(c.area.pT, 0, 4, o) +
                  ", permutation p = " + Fixed(c.area.pFwer, 0, 4, o) + ".");
  return lines;
}

// Each line ends in CRLF, the last one too.
std::string ComparisonReportText(const Comparison& c, const ReportOptions& o) {
  std::string text;
  for (const std::string& line : ComparisonReportLines(c, o)) text += line + "\r\n";
  return text;
}

std::string GroupComparisonCsvHeader() {
  return "row,subject,label,group,point,d,mean_a,mean_b,diff,t,df,p_t,p_fwer\r\n";
}

// Rows come in two kinds, told apart by the first column: "subject" rows carry d and leave the
// seven test columns empty, "comparison" rows leave the subject columns and d empty. Both fill the
// header's 13 columns, so a new column means changing the header and the comma runs of every row.
std::string GroupComparisonCsv(const Comparison& c) {
  std::string out = GroupComparisonCsvHeader();
  for (const ComparisonSubject& s : c.subjects) {
    const std::string lead = "subject," + std::to_string(s.subject) + "," + CsvField(s.label) +
                             "," + CsvField(s.group == 0 ? c.nameA : c.nameB) + ",";
    for (std::size_t k = 0; k < c.points.size(); ++k)
      out += lead + ShortestDouble(c.points[k]) + "," + ShortestDouble(s.d[k]) + ",,,,,,,\r\n";
    // The subject's area goes in the d column, and the empty point field marks it as the area and
    // not a percentile.
    out += lead + "," + ShortestDouble(s.area) + ",,,,,,,\r\n";
  }
  const auto row = [&](const ComparisonRow& r) {
    return "comparison,,,," + Number(r.point) + ",," + Number(r.meanA) + "," + Number(r.meanB) +
           "," + Number(r.diff) + "," + Number(r.t) + "," + Number(r.df) + "," + Number(r.pT) +
           "," + Number(r.pFwer) + "\r\n";
  };
  for (const ComparisonRow& r : c.rows) out += row(r);
  out += row(c.area);
  return out;
}

std::string ContrastCsvHeader() {
  return "row,subject,label,point,d_a,d_b,d,mean_a,mean_b,diff,t,df,p_t,p_fwer\r\n";
}

// Works like GroupComparisonCsv, but a subject has a value at both levels, so d_a and d_b stand
// before their contrast d and there is no group column. Rows have 14 fields.
std::string ContrastCsv(const Comparison& c) {
  std::string out = ContrastCsvHeader();
  for (const ComparisonSubject& s : c.subjects) {
    const std::string lead = "subject," + std::to_string(s.subject) + "," + CsvField(s.label) + ",";
    for (std::size_t k = 0; k < c.points.size(); ++k)
      out += lead + ShortestDouble(c.points[k]) + "," + ShortestDouble(s.dA[k]) + "," +
             ShortestDouble(s.dB[k]) + "," + ShortestDouble(s.d[k]) + ",,,,,,,\r\n";
    out += lead + "," + ShortestDouble(s.areaA) + "," + ShortestDouble(s.areaB) + "," +
           ShortestDouble(s.area) + ",,,,,,,\r\n";
  }
  const auto row = [&](const ComparisonRow& r) {
    // The four commas after the point pass d_a, d_b and d, so that the means land under mean_a and
    // mean_b.
    return "comparison,,," + Number(r.point) + ",,,," + Number(r.meanA) + "," + Number(r.meanB) +
           "," + Number(r.diff) + "," + Number(r.t) + "," + Number(r.df) + "," + Number(r.pT) +
           "," + Number(r.pFwer) + "\r\n";
  };
  for (const ComparisonRow& r : c.rows) out += row(r);
  out += row(c.area);
  return out;
}

namespace {

// The t quantile with `df` degrees of freedom at two-sided level alpha, by bisection.
double TQuantile(double alpha, double df) {
  // The quantile is sought between 0 and 1000, and a larger one would come out as 1000. For alpha
  // 0.05 the widest case with whole df, df = 1, needs about 12.7.
  double lo = 0.0, hi = 1e3;
  for (int k = 0; k < 200; ++k) {
    // The two-sided p falls as t grows, so a p above alpha means mid is too small and the lower
    // end moves up. 200 halvings go past the precision of a double, so no tolerance test is
    // needed.
    const double mid = (lo + hi) / 2;
    (StudentTwoSidedP(mid, df) > alpha ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace

// Draws the mean d of each group or level with a 95% confidence interval at every point, and marks
// the points whose family-wise p is below 0.05. The intervals are computed here from the subjects'
// values; the marks come from the comparison's own tests, so overlap of the intervals does not
// decide them.
ComparisonFigure BuildComparisonFigure(const Comparison& c, const ReportOptions& options) {
  ComparisonFigure f;
  f.decimalSeparator = options.decimalSeparator;
  if (c.points.empty()) return f;
  f.empty = false;
  f.title = (c.withinSubjects ? "Bias-corrected Bound - XY by level of "
                              : "Bias-corrected Bound - XY by group of ") +
            Quoted(c.column) +
            (options.dataFileName.empty() ? "" : " (" + options.dataFileName + ")");
  // Starting both ends at 0 keeps the zero line, no violation, within the y axis.
  double lo = 0.0, hi = 0.0;
  for (int g = 0; g < 2; ++g) {
    ComparisonSeries series;
    series.name = g == 0 ? c.nameA : c.nameB;
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      std::vector<double> d;
      // Within subjects everyone counts in both series; between groups a subject counts only in
      // the series of its own group.
      for (const ComparisonSubject& s : c.subjects) {
        if (c.withinSubjects)
          d.push_back(g == 0 ? s.dA[k] : s.dB[k]);
        else if (s.group == g)
          d.push_back(s.d[k]);
      }
      double mean = 0.0, ss = 0.0;
      for (const double v : d) mean += v;
      mean /= static_cast<double>(d.size());
      for (const double v : d) ss += (v - mean) * (v - mean);
      const double n = static_cast<double>(d.size());
      // Half the interval is the t quantile times the standard error. For d = 1, 2, 3 the mean is
      // 2 and ss is 2, so the error is sqrt(2/2/3) = 0.577, and with 4.303 for 2 df the half-width
      // is about 2.48. A single subject gets an interval of zero width.
      const double half = n > 1 ? TQuantile(0.05, n - 1) * std::sqrt(ss / (n - 1) / n) : 0.0;
      series.mean.push_back({c.points[k], mean});
      series.low.push_back(mean - half);
      series.high.push_back(mean + half);
      lo = std::min(lo, mean - half);
      hi = std::max(hi, mean + half);
    }
    f.series.push_back(std::move(series));
  }
  // The y axis must be set before the marks, which are placed at its upper end. The marks also
  // rely on c.rows having one row per point, in the same order.
  f.y = NiceAxis(lo, hi, 6);
  for (std::size_t k = 0; k < c.points.size(); ++k)
    if (c.rows[k].pFwer < 0.05) f.marks.push_back({c.points[k], f.y.max});
  // The ends are taken from the first and last point, so the points must be in ascending order.
  // Points from 0.05 to 0.95 ask for an axis over 0.03 to 0.97; a lone point gets the wider margin
  // of 0.05 on each side.
  const double first = c.points.front(), last = c.points.back();
  f.x = NiceAxis(first == last ? first - 0.05 : first - 0.02,
                 first == last ? last + 0.05 : last + 0.02, 6);
  return f;
}

}  // namespace quellon
