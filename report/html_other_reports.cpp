// The HTML reports of a plan and of a comparison between groups or levels.
#include <cmath>

#include "quellon/comparison_report.h"
#include "quellon/format_fixed.h"
#include "quellon/html_report.h"
#include "quellon/plan_report.h"
#include "report/apa_text.h"
#include "report/html_sections.h"
#include "report/html_text.h"
#include "report/svg_figure.h"

namespace quellon {

namespace {

// Names come from the data, so they are escaped before they are set among tags.
std::string Q(const std::string& text) {
  return "&ldquo;" + HtmlEscape(text) + "&rdquo;";
}

// Appends to what the caller has already listed, one source per optional test that is switched on,
// so the caller's own sources stay in front.
void TestSources(const Settings& a, std::vector<Source>& sources) {
  if (a.permutation) sources.push_back(Source::Gondan2010);
  if (a.capacity) sources.push_back(Source::Houpt2012);
  if (a.vertical) sources.push_back(Source::GondanHeckel2008);
  if (a.area) sources.push_back(Source::Colonius2006);
}

// One point's (or the area's) comparison in words.
std::string ComparisonSentence(const Comparison& c, const ComparisonRow& r,
                               const std::string& where, bool area) {
  const std::string a = (c.withinSubjects ? "level " : "group ") + Q(c.nameA);
  const std::string b = (c.withinSubjects ? "level " : "group ") + Q(c.nameB);
  const std::string what = area ? "the bias-corrected violation area A<sub>bc</sub>"
                                : "the bias-corrected violation (Bound &minus; XY)";
  // The difference is A minus B, so a positive one reads as larger at A.
  const std::string relation = r.diff > 0 ? "larger" : r.diff < 0 ? "smaller" : "the same";
  // Ends without a full stop, because the area's sentence continues with its permutation p while
  // the others are closed by the caller.
  return where + what + " was " + relation + " at " + a + " (<i>M</i> = " + ApaMs(r.meanA) +
         ") than at " + b + " (<i>M</i> = " + ApaMs(r.meanB) + "), " +
         (c.withinSubjects ? "paired " : "Welch's ") + ApaT(r.t, r.df) + ", " + ApaPClause(r.pT) +
         " (two-sided)";
}

// Writes up to three parts: a sentence for each point with an uncorrected p below .05, the
// family-wise test of the largest |t|, and the area. Parts without a finite t drop out, so the
// text can be empty.
std::string ComparisonSentences(const Comparison& c) {
  std::string out;
  int significant = 0;
  for (std::size_t k = 0; k < c.rows.size(); ++k) {
    const ComparisonRow& r = c.rows[k];
    // Written as a negated comparison so that a NaN p is skipped as well.
    if (!(r.pT < 0.05) || !std::isfinite(r.t)) continue;
    ++significant;
    out +=
        ComparisonSentence(c, r, "At the " + ApaProportion(r.point) + " quantile, ", false) + ". ";
  }
  // The point of the largest |t|: the family-wise test's statistic.
  int largest = -1;
  // Signs are ignored because the comparison is two-sided: of t = 1.2, -3.4 and 2.0 the second is
  // chosen. The strict comparison keeps the earlier point on a tie.
  for (std::size_t k = 0; k < c.rows.size(); ++k)
    if (std::isfinite(c.rows[k].t) &&
        (largest < 0 ||
         std::fabs(c.rows[k].t) > std::fabs(c.rows[static_cast<std::size_t>(largest)].t)))
      largest = static_cast<int>(k);
  if (largest >= 0) {
    const ComparisonRow& r = c.rows[static_cast<std::size_t>(largest)];
    // The point of the largest |t| gets its own sentence just when no point was reported above;
    // otherwise the text goes straight to the family-wise test.
    if (significant == 0)
      out +=
          "At no percentile point did the violation differ significantly; the largest |<i>t</i>| " +
          std::string("was at the ") + ApaProportion(r.point) +
          " quantile: " + ComparisonSentence(c, r, "", false) + ". ";
    // Within subjects this reads "all 1024 sign vectors" for an exact test or "10000 random sign
    // vectors" for a sampled one; between groups the labels are reshuffled, and the wording does
    // not depend on exact.
    const std::string how =
        c.withinSubjects
            ? (c.exact ? "all " : "") + std::to_string(c.permutations) +
                  (c.exact ? " sign vectors" : " random sign vectors")
            : std::to_string(c.permutations) + " random reassignments of the group labels";
    // The family-wise p of the row with the largest |t| serves as the p of the whole test, which
    // is why that row had to be found first.
    out += "By the test of the largest |<i>t</i>| over the " + std::to_string(c.rows.size()) +
           " points (" + how + ", seed " + std::to_string(c.settings.seed) + "), <i>p</i>(max) " +
           ApaPValue(r.pFwer) + ", " +
           (r.pFwer < 0.05 ? "a significant difference" : "no significant difference") + ". ";
  }
  if (std::isfinite(c.area.t))
    out += ComparisonSentence(c, c.area, "Over all points, ", true) + ", permutation <i>p</i> " +
           ApaPValue(c.area.pFwer) + ".";
  return out;
}

}  // namespace

// Puts the finished report lines and the preregistration paragraph, both passed in, around a
// figure built from the plan. The methods text and its sources are written here from the plan's
// settings.
std::string HtmlPlanReport(const PlanResult& plan, const std::vector<std::string>& reportLines,
                           const std::string& paragraph, const HtmlReportContext& c) {
  std::string out = HtmlDocumentStart("Plan of a study" +
                                      (c.dataName.empty() ? std::string() : ": " + c.dataName));
  out += HtmlHeader("Plan of a study", c);
  // A plan from the generator has no pilot data to describe, so a short notice takes the data
  // section's place under the same id.
  if (!plan.fromGenerator) {
    out += HtmlDataSection(c);
  } else {
    out +=
        "<section id=\"data\">\n<h2>The data</h2>\n<p>Simulated studies of the library's "
        "generator in place of a pilot.</p>\n</section>\n";
  }
  out += "<section id=\"plan\">\n<h2>The plan</h2>\n" + HtmlPre(reportLines, "section");
  out += "<figure>\n" +
         PlanSvg(BuildPlanFigure(plan), "plan", "Power against subjects, a panel per test") +
         "\n<figcaption>Each planned test's power against the subjects per study, a line per "
         "count of trials per condition; the dashed line is 80 % power.</figcaption>\n"
         "</figure>\n";
  // The paragraph arrives as plain text and is escaped here, unlike the methods text below, which
  // is composed as HTML.
  out += "<h3>For a preregistration</h3>\n<p class=\"apa\">" + HtmlEscape(paragraph) + "</p>\n";
  out += "</section>\n";
  std::vector<Source> sources = {Source::Miller1982, Source::Kiesel2007};
  // Adds the sources of the optional tests the plan uses, after the two that apply to any plan.
  TestSources(plan.analysis, sources);
  const std::string methods =
      "The sample size was planned by simulation with Quellon (" + Cite(Source::Quellon) +
      "): for every design of the grid, " + std::to_string(plan.plan.studies) +
      " studies were simulated and analysed with the race model inequality (" +
      Cite(Source::Miller1982) +
      ") by each planned test, once with the planned violation and once with none (XY at the "
      "race-model bound, the least favourable race model, whose estimated bound is biased "
      "toward a violation with few trials, " +
      Cite(Source::Kiesel2007) + "). Power and size are the shares of studies rejecting at .05.";
  out += HtmlMethodsSection(methods, sources);
  out += HtmlReproducibilitySection(c, "");
  return out + HtmlDocumentEnd();
}

// Shows one comparison in several forms: a table, sentences, a figure and the text report's lines.
// Wording switches on withinSubjects throughout, between levels with a paired t and groups with
// Welch's t, so a change to one wording usually has a twin.
std::string HtmlComparisonReport(const Comparison& comparison, const HtmlReportContext& c) {
  const Comparison& k = comparison;
  const std::string heading = k.withinSubjects ? "Race-model violation: a contrast within subjects"
                                               : "Race-model violation: a comparison of groups";
  std::string out =
      HtmlDocumentStart(heading + (c.dataName.empty() ? std::string() : ": " + c.dataName));
  out += HtmlHeader(heading, c);
  out += HtmlDataSection(c);
  out += "<section id=\"comparison\">\n<h2>The comparison</h2>\n";
  // States the direction, A minus B, that the signs of the table's difference and t follow.
  out +=
      "<p>Per point, each subject's d = Bound &minus; XY from a bound less its small-sample "
      "bias; " +
      std::string(k.withinSubjects
                      ? "the paired <i>t</i> of d at level " + Q(k.nameA) + " minus d at level " +
                            Q(k.nameB) + " of " + Q(k.column)
                      : "Welch's <i>t</i> of group " + Q(k.nameA) + "'s mean d minus group " +
                            Q(k.nameB) + "'s (" + Q(k.column) + ")") +
      ", its two-sided <i>p</i>, and the family-wise <i>p</i>(max) of the largest "
      "|<i>t</i>|.</p>\n";
  std::vector<std::vector<std::string>> rows;
  // Points and area share this shape, whose nine cells match the nine headings below. The last
  // cell brings its own td tag because it carries a class.
  const auto row = [&](const std::string& first, const ComparisonRow& r) {
    rows.push_back({first, HtmlNumber(r.meanA, 2), HtmlNumber(r.meanB, 2), HtmlNumber(r.diff, 2),
                    HtmlNumber(r.t, 3), HtmlNumber(r.df, 2), HtmlPValue(r.pT), HtmlPValue(r.pFwer),
                    r.pFwer < 0.05 ? "<td class=\"mark\">!!</td>" : "<td></td>"});
  };
  for (const ComparisonRow& r : k.rows) row(HtmlNumber(r.point, 3), r);
  // The area goes last, under the same columns, with its label in the place of a percentile point.
  row("A<sub>bc</sub> (ms)", k.area);
  out += HtmlTable({"Point", "Mean A (ms)", "Mean B (ms)", "A &minus; B", "<i>t</i>", "df",
                    "<i>p</i>", "<i>p</i>(max)", ""},
                   rows, "comparison");
  out += "<p class=\"apa\">" + ComparisonSentences(k) + "</p>\n";
  out += "<figure>\n" +
         ComparisonSvg(BuildComparisonFigure(k, ReportOptions{"", "."}), "comparison",
                       "Mean bias-corrected Bound - XY per group or level") +
         "\n<figcaption>Each " + (k.withinSubjects ? "level's" : "group's") +
         " mean bias-corrected Bound &minus; XY with its 95 % interval; the points that differ "
         "(<i>p</i>(max) &lt; .05) starred.</figcaption>\n</figure>\n";
  out += "<h3>Each " + std::string(k.withinSubjects ? "level" : "group") +
         " on its own, and the comparison as the results file has it</h3>\n" +
         HtmlPre(ComparisonReportLines(k, ReportOptions{"", "."}), "report");
  out += "</section>\n";
  // The permutation source is listed without a condition, since the family-wise test belongs to
  // every comparison described here.
  std::vector<Source> sources = {Source::Miller1982, Source::Kiesel2007, Source::Gondan2010};
  // The number of resamples for the bias is read from the settings, whereas ComparisonSentences
  // prints the comparison's own permutation count; the two fields describe different steps.
  const std::string methods =
      "Race-model violations (" + Cite(Source::Miller1982) + ") were compared " +
      (k.withinSubjects ? "between two levels of " + Q(k.column) + " within subjects"
                        : "between two groups of " + Q(k.column)) +
      " with Quellon (" + Cite(Source::Quellon) + "). Because the estimated bound is biased " +
      "toward a violation, and more so with fewer trials (" + Cite(Source::Kiesel2007) +
      "), each subject's bound was corrected by its own bias, measured from " +
      std::to_string(k.settings.permutations) + " resamples at the subject's bound (seed " +
      std::to_string(k.settings.seed) + "). At each percentile point, " +
      (k.withinSubjects ? "the subjects' differences between the levels were tested with a "
                          "paired <i>t</i>-test"
                        : "the groups were compared with Welch's <i>t</i>-test") +
      ", and the family-wise error over the points was controlled by the permutation " +
      "distribution of the largest |<i>t</i>| (" + Cite(Source::Gondan2010) + ") from " +
      (k.withinSubjects ? "sign flips of the subjects' differences"
                        : "random reassignments of the group labels") +
      "; the bias-corrected violation area was tested in the same way.";
  out += HtmlMethodsSection(methods, sources);
  out += HtmlReproducibilitySection(c, "");
  return out + HtmlDocumentEnd();
}

}  // namespace quellon
