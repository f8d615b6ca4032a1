// The HTML report of an analysis: the data, each test that ran (its table, figure and results
// in APA style), the methods with their references, and what reproduces the run.
#include "quellon/html_report.h"

#include <cmath>

#include "quellon/figures.h"
#include "quellon/format_fixed.h"
#include "quellon/report.h"
#include "report/apa_text.h"
#include "report/area_section.h"
#include "report/calibrated_section.h"
#include "report/html_sections.h"
#include "report/html_text.h"
#include "report/results_report.h"
#include "report/single_section.h"
#include "report/svg_figure.h"
#include "report/vertical_section.h"

namespace quellon {

namespace {

using Lines = std::vector<std::string>;

// A section of the text report as it stands there, without its leading blank lines.
std::string SectionText(void (*append)(const AnalysisResult&, const ReportOptions&, Lines&),
                        const AnalysisResult& r) {
  // The section writers share one signature, so a pointer to the writer is enough to reuse the
  // text report's wording here, and the two reports cannot drift apart.
  Lines lines;
  append(r, ReportOptions{"", "."}, lines);
  // If all the lines are blank, first reaches the end and the copied range is empty.
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  return HtmlPre(Lines(lines.begin() + static_cast<long>(first), lines.end()), "section");
}

// The sentences carry tags and entities of their own and go in as they are, so text taken from the
// data has to be escaped before it gets here.
std::string Paragraph(const std::string& sentences) {
  return "<p class=\"apa\">" + sentences + "</p>\n";
}

// "the .05&ndash;.35 quantiles" for a range of points, "all 10 percentile points" for all.
std::string PointRange(const std::vector<double>& pcts, const std::vector<bool>& tested) {
  std::vector<double> in;
  for (std::size_t i = 0; i < pcts.size() && i < tested.size(); ++i)
    if (tested[i]) in.push_back(pcts[i]);
  // Checked ahead of the range form, so that a full set is given by its count rather than by its
  // two ends.
  if (in.size() == pcts.size()) return "all " + std::to_string(in.size()) + " percentile points";
  if (in.empty()) return "no percentile point";
  if (in.size() == 1) return "the " + ApaProportion(in[0]) + " quantile";
  // Names the first and last tested points, which describes the set fully when the tested points
  // are adjacent.
  return "the " + ApaProportion(in.front()) + "&ndash;" + ApaProportion(in.back()) + " quantiles";
}

// The index of the largest finite value among those tested; -1 for none.
int Largest(const std::vector<double>& values, const std::vector<bool>* tested = nullptr) {
  // Compares signed values, not magnitudes, since a violation lies on the positive side: 1.2, NaN,
  // -4.0 and 2.5 give index 3, and -4.0 and -1.5 give index 1. The earlier index wins a tie.
  int best = -1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A mask shorter than the values counts the remaining points as untested.
    if (tested && (i >= tested->size() || !(*tested)[i])) continue;
    if (!std::isfinite(values[i])) continue;
    if (best < 0 || values[i] > values[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
  }
  return best;
}

// The seed is left out of the exact wording, because going through all the sign vectors draws
// nothing at random. A count of 1024 reads "all 1024 sign vectors", and 5000 sampled with seed 7
// reads "5000 random sign vectors, seed 7".
std::string Vectors(std::int64_t count, bool exact, std::uint64_t seed) {
  return exact ? "all " + std::to_string(count) + " sign vectors"
               : std::to_string(count) + " random sign vectors, seed " + std::to_string(seed);
}

// Gives a sentence for each point flagged by the analysis or, when none is, one sentence on the
// largest t, so that a null result is reported with its statistic as well.
std::string PercentileSentences(const AnalysisResult& r) {
  const int n = r.SubjectCount();
  if (n < 2)
    return "With one subject there is no test across subjects: the paired <i>t</i>-test needs "
           "at least 2.";
  const double df = n - 1;
  std::string out;
  int marked = 0;
  for (std::size_t i = 0; i < r.pcts.size(); ++i) {
    // Relies on the flag set by the analysis instead of comparing p again, so the text agrees with
    // the marks in OverallTable, which read the same flag.
    if (!r.significant[i]) continue;
    ++marked;
    out += "At the " + ApaProportion(r.pcts[i]) +
           " quantile, XY responses were faster than the race-model bound (mean Bound &minus; "
           "XY " +
           ApaMs(r.means[i].bound - r.means[i].xy) + "), " + ApaT(r.tValues[i], df) + ", " +
           ApaPClause(r.pValues[i]) + " (two-sided, uncorrected). ";
  }
  if (marked == 0) {
    const int k = Largest(r.tValues);
    out +=
        "At no percentile point were XY responses significantly faster than the race-model "
        "bound";
    // With no finite t there is nothing to quote, and the sentence ends after its first clause.
    if (k >= 0) {
      const auto i = static_cast<std::size_t>(k);
      out += "; the largest <i>t</i>, at the " + ApaProportion(r.pcts[i]) + " quantile, was " +
             ApaT(r.tValues[i], df) + ", " + ApaPClause(r.pValues[i]) + " (two-sided, uncorrected)";
    }
    out += ". ";
  }
  // The note on multiple testing is added from the second flagged point on; a single one would not
  // fit its plural.
  if (marked > 1)
    out += "These " + std::to_string(marked) +
           " tests are not corrected for their number; the family-wise tests below are.";
  return out;
}

// One row per percentile point, nine cells under nine headings. The values are the means over
// subjects, so with one subject they are that subject's own.
std::string OverallTable(const AnalysisResult& r) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < r.pcts.size(); ++i) {
    // A bound of 312.40 and an XY of 298.10 give 14.30 in the difference column; a positive value
    // means XY was faster than the bound.
    const PointValues& m = r.means[i];
    rows.push_back({HtmlNumber(r.pcts[i], 3), HtmlNumber(m.x, 2), HtmlNumber(m.y, 2),
                    HtmlNumber(m.xy, 2), HtmlNumber(m.bound, 2), HtmlNumber(m.bound - m.xy, 2),
                    r.SubjectCount() < 2 ? "n/a" : HtmlNumber(r.tValues[i], 3),
                    r.SubjectCount() < 2 ? "n/a" : HtmlPValue(r.pValues[i]),
                    r.significant[i] ? "<td class=\"mark\">!!</td>" : "<td></td>"});
  }
  return HtmlTable({"Point", "X (ms)", "Y (ms)", "XY (ms)", "Bound (ms)", "Bound &minus; XY",
                    "<i>t</i>", "<i>p</i>", ""},
                   rows, "overall");
}

// Reports two p values for the same t: the ordinary two-sided one of that point, and the one from
// the permutation distribution of the largest t, which accounts for having searched over the
// points. The verdict rests on the second.
std::string PermutationSentences(const AnalysisResult& r) {
  const PermutationResult& perm = r.permutation;
  // Restricted to the tested points, since the permutation test's maximum was taken over those.
  const int k = Largest(perm.t, &perm.tested);
  std::string out = "Over " + PointRange(r.pcts, perm.tested);
  if (k < 0) return out + ", no <i>t</i> could be tested.";
  const auto i = static_cast<std::size_t>(k);
  // Not reached without a tested t; the p below needs these degrees of freedom, one less than the
  // number of subjects.
  const double df = r.SubjectCount() - 1;
  out += ", the largest <i>t</i> was " + ApaT(perm.t[i], df) + ", " +
         ApaPClause(StudentTwoSidedP(perm.t[i], df)) + " (two-sided, uncorrected), at the " +
         ApaProportion(r.pcts[i]) + " quantile; by the permutation test of the largest <i>t</i> (" +
         Vectors(perm.signVectors, perm.exact, perm.settings.seed) + "), <i>p</i>(max) " +
         ApaPValue(perm.overallP) + ", " +
         (perm.overallP < 0.05 ? "a significant violation" : "no significant violation") +
         " of the race model.";
  return out;
}

// Follows PermutationSentences, but with the t values of the corrected bounds and with resampled
// studies as the reference for the family-wise p. The largest t can therefore sit at another point
// than in the permutation test.
std::string CalibratedSentences(const AnalysisResult& r) {
  const CalibratedResult& c = r.calibrated;
  const int k = Largest(c.t, &c.tested);
  std::string out = "With each subject's bound corrected for its small-sample bias (" +
                    std::to_string(c.settings.resamples) +
                    " studies resampled at the subjects' bounds, seed " +
                    std::to_string(c.settings.seed) + "), over " + PointRange(r.pcts, c.tested);
  if (k < 0) return out + " no <i>t</i> could be tested.";
  const auto i = static_cast<std::size_t>(k);
  const double df = r.SubjectCount() - 1;
  // Quotes the bias at the same index as the t, so that the reader sees how much was taken off the
  // bound at that point.
  out += " the largest <i>t</i> was " + ApaT(c.t[i], df) + ", " +
         ApaPClause(StudentTwoSidedP(c.t[i], df)) + " (two-sided, uncorrected), at the " +
         ApaProportion(r.pcts[i]) + " quantile (mean bias taken off " + ApaMs(c.bias[i]) +
         "); by its family-wise test from the resampled studies, <i>p</i>(max) " +
         ApaPValue(c.overallP) + ", " +
         (c.overallP < 0.05 ? "a significant violation" : "no significant violation") + ".";
  return out;
}

// Built like PercentileSentences with the direction reversed: t here belongs to XY minus bound, so
// a positive t means XY was slower than the Grice bound.
std::string GriceSentences(const AnalysisResult& r) {
  const GriceResult& g = r.grice;
  const int n = r.SubjectCount();
  if (n < 2) return "The Grice bound was not tested: the paired <i>t</i>-test needs 2 subjects.";
  const double df = n - 1;
  std::string out;
  int marked = 0;
  for (std::size_t i = 0; i < r.pcts.size(); ++i) {
    if (!g.significant[i]) continue;
    ++marked;
    out += "At the " + ApaProportion(r.pcts[i]) +
           " quantile, XY responses were slower than the Grice bound, " + ApaT(g.t[i], df) + ", " +
           ApaPClause(g.p[i]) + " (two-sided). ";
  }
  if (marked == 0) {
    // Largest looks for the highest signed t, which with this sign is the point closest to a
    // violation of the Grice bound.
    const int k = Largest(g.t);
    out += "At no percentile point were XY responses significantly slower than the Grice bound";
    if (k >= 0) {
      const auto i = static_cast<std::size_t>(k);
      out += "; the largest <i>t</i>, at the " + ApaProportion(r.pcts[i]) + " quantile, was " +
             ApaT(g.t[i], df) + ", " + ApaPClause(g.p[i]) + " (two-sided)";
    }
    out += ".";
  }
  return out;
}

// Combines the group's z with a count of the subjects who are significant on their own, since
// opposite effects in single subjects can cancel in the group value.
std::string CapacitySentences(const AnalysisResult& r) {
  const CapacityResult& c = r.capacity;
  int super = 0, limited = 0;
  for (const CapacitySubject& s : c.subjects) {
    // The sign of z decides the direction once p is below .05: p = .01 with z = 2.6 counts as
    // super, z = -2.6 as limited, and p = .20 as neither.
    if (s.test.p < 0.05 && s.test.z > 0) ++super;
    if (s.test.p < 0.05 && s.test.z < 0) ++limited;
  }
  const std::string n = std::to_string(c.subjects.size());
  return "Over the " + n + " subjects, the capacity test (" + (c.andDesign ? "AND" : "OR") +
         " design) gave Stouffer's <i>z</i> = " + ApaStatistic(c.group.z) + ", " +
         ApaPClause(c.group.p) + " (two-sided): " + std::string(CapacityWord(c.group)) + ". " +
         std::to_string(super) + " of " + n + " subjects showed super capacity and " +
         std::to_string(limited) + " limited capacity (<i>p</i> &lt; .05 each).";
}

// The points here are fixed times, not percentile points, so the indices belong to the vertical
// result's own vectors and must not be used with r.pcts.
std::string VerticalSentences(const AnalysisResult& r) {
  const VerticalResult& v = r.vertical;
  const int k = Largest(v.t);
  // Also covers an empty result, for which Largest gives -1; front() and back() below need at
  // least one time.
  if (k < 0 || r.SubjectCount() < 2) return "The vertical test had no point to test.";
  const auto i = static_cast<std::size_t>(k);
  const double df = r.SubjectCount() - 1;
  // The sentence gives the uncorrected p of the largest t first and the family-wise p after it.
  // The remark on fast guesses appears when at least one subject had that correction.
  return "Of the CDFs' differences d at fixed times (" + std::to_string(v.p.size()) +
         " times, from the " + ApaProportion(v.p.front()) + " to the " + ApaProportion(v.p.back()) +
         " quantile of the pooled RTs), the largest <i>t</i> was " + ApaT(v.t[i], df) + ", " +
         ApaPClause(StudentTwoSidedP(v.t[i], df)) +
         " (two-sided, uncorrected), at probability level " + ApaProportion(v.p[i]) +
         " (mean time " + ApaMs(v.meanTime[i]) + ", mean d = " + HtmlNumber(v.meanD[i], 3) +
         "); by the family-wise test of the largest <i>t</i> (" +
         Vectors(v.signVectors, v.exact, v.settings.seed) + "), <i>p</i>(max) " +
         ApaPValue(v.overallP) + ", " +
         (v.overallP < 0.05 ? "a significant violation" : "no significant violation") +
         (v.catchSubjects > 0 ? " (" + std::to_string(v.catchSubjects) +
                                    " subjects with the correction for fast guesses)"
                              : std::string()) +
         ".";
}

// Counts subjects and leaves their individual values to the table above the paragraph.
std::string SingleSentences(const AnalysisResult& r) {
  const SingleResult& s = r.single;
  int tested = 0, violated = 0;
  for (const SingleSubjectResult& subject : s.subjects) {
    // Untested subjects stay out of the denominator and are mentioned separately: 20 subjects with
    // 18 tested and 3 below .05 give "3 of 18" and "2 could not be tested alone".
    if (!subject.tested) continue;
    ++tested;
    if (subject.p < 0.05) ++violated;
  }
  return std::to_string(violated) + " of " + std::to_string(tested) +
         " subjects tested alone violated the race model by the bootstrap test at their own "
         "bound (" +
         std::to_string(s.settings.resamples) + " resamples each, <i>p</i> &lt; .05)" +
         (tested < static_cast<int>(s.subjects.size())
              ? "; " + std::to_string(static_cast<int>(s.subjects.size()) - tested) +
                    " could not be tested alone"
              : std::string()) +
         ". Each subject's D, its time and its bootstrap <i>p</i> are in the table.";
}

std::string AreaSentences(const AnalysisResult& r) {
  const AreaResult& a = r.area;
  if (r.SubjectCount() < 2) return "The area was not tested across subjects: it needs 2.";
  const double df = r.SubjectCount() - 1;
  // Formats one area's mean with both of its tests, the one-sided t and the sign flips, so the raw
  // and the corrected area are worded alike.
  const auto one = [&](const char* name, const AreaGroupTest& t) {
    return std::string(name) + " " + ApaMs(t.mean) + ", " + ApaT(t.t, df) + ", " +
           ApaPClause(t.pT) + " (one-sided), sign-flip <i>p</i> " + ApaPValue(t.pSignFlip);
  };
  return "The mean violation area was " + one("A =", a.a) +
         "; corrected for the bound's small-sample bias, " + one("A<sub>bc</sub> =", a.aBc) + " (" +
         Vectors(a.signVectors, a.exact, a.settings.seed) + ").";
}

// Caption and drawing are inserted unescaped; the captions passed in contain entities.
std::string Figure(const std::string& svg, const std::string& caption) {
  return "<figure>\n" + svg + "\n<figcaption>" + caption + "</figcaption>\n</figure>\n";
}

// Writes the prose and collects the reference list in the same pass. A branch that cites a paper
// also adds it to sources, so a new test needs both steps; the calibrated and single-subject
// branches cite nothing and add nothing.
std::string MethodsParagraph(const AnalysisResult& r, std::vector<Source>& sources) {
  // Guards front() and back(), which are undefined on an empty vector.
  const std::string first = r.pcts.empty() ? "" : ApaProportion(r.pcts.front());
  const std::string last = r.pcts.empty() ? "" : ApaProportion(r.pcts.back());
  std::string out =
      "The race model inequality (" + Cite(Source::Miller1982) + ") was tested with Quellon " +
      "(" + Cite(Source::Quellon) + "). For each subject, the cumulative distribution functions " +
      "of the RTs of single target X, single target Y and both targets (XY) were estimated on a " +
      "1-ms grid, and the RTs at " + std::to_string(r.pcts.size()) + " percentile points (" +
      first + " to " + last + ") were read from them; the race-model bound was built from X and " +
      "Y, shifted by their SOAs (" + HtmlNumber(r.soaX, 0) + " and " + HtmlNumber(r.soaY, 0) +
      " ms). " +
      "At each point, Bound &minus; XY was tested across subjects with a paired <i>t</i>-test " +
      "(a violation where <i>t</i> &gt; 0 and the two-sided <i>p</i> &lt; .05, uncorrected for " +
      "the number of points; the estimated bound is biased toward a violation with few trials, " +
      Cite(Source::Kiesel2007) + ").";
  // Assigns rather than appends, so whatever the caller's vector held is replaced before the
  // optional sources follow.
  sources = {Source::Miller1982, Source::Kiesel2007, Source::Quellon};
  if (r.permutation.ran) {
    const PermutationResult& p = r.permutation;
    // Names the range of tested points, which may be narrower than the list of percentile points
    // given in the opening sentences.
    out += " The family-wise error over " + PointRange(r.pcts, p.tested) +
           " was controlled by a permutation test of the largest <i>t</i> (" +
           Cite(Source::Gondan2010) + ") with " + Vectors(p.signVectors, p.exact, p.settings.seed) +
           ".";
    sources.push_back(Source::Gondan2010);
  }
  if (r.calibrated.ran) {
    const CalibratedResult& c = r.calibrated;
    out +=
        " A calibrated test took each subject's small-sample bias off its bound, the bias "
        "measured from " +
        std::to_string(c.settings.resamples) +
        " studies resampled at the subjects' own bounds (seed " + std::to_string(c.settings.seed) +
        "), and took the family-wise <i>p</i> of the largest corrected <i>t</i> from the same "
        "studies.";
  }
  if (r.grice.ran) {
    out += " The race model's lower bound, the faster of the single targets at each point (" +
           Cite(Source::Grice1984) +
           "), was tested with a paired <i>t</i>-test of XY &minus; "
           "bound.";
    sources.push_back(Source::Grice1984);
  }
  if (r.capacity.ran) {
    // Uses the narrative form of the citation, because the authors are part of the sentence
    // instead of standing in brackets.
    out += " Workload capacity was tested with " + CiteNarrative(Source::Houpt2012) +
           " UCIP test (" + (r.capacity.andDesign ? "AND" : "OR") +
           " design), per subject and over subjects by Stouffer's <i>z</i>.";
    sources.push_back(Source::Houpt2012);
  }
  if (r.vertical.ran) {
    // The range quoted here is the one requested in the settings; VerticalSentences quotes the
    // first and last times actually present in the result.
    const VerticalResult& v = r.vertical;
    out += " A vertical test compared the CDFs at fixed times (the " +
           ApaProportion(v.settings.low) + " to " + ApaProportion(v.settings.high) +
           " quantiles of the pooled RTs in steps of " + ApaProportion(v.settings.step) +
           "), omissions included and fast guesses corrected from catch trials (" +
           Cite(Source::GondanHeckel2008) +
           "), with the family-wise <i>p</i> of the largest "
           "<i>t</i> from " +
           Vectors(v.signVectors, v.exact, v.settings.seed) + ".";
    sources.push_back(Source::GondanHeckel2008);
  }
  if (r.single.ran)
    out +=
        " Each subject was also tested alone against the race-model bound with a bootstrap "
        "at the subject's own bound (" +
        std::to_string(r.single.settings.resamples) + " resamples).";
  if (r.area.ran) {
    const AreaResult& a = r.area;
    out += " The area between the XY distribution and the bound (" + Cite(Source::Colonius2006) +
           ") was measured per subject, also less the bound's small-sample bias (A<sub>bc</sub>), "
           "and tested across subjects with a one-sided <i>t</i>-test and sign flips (" +
           Vectors(a.signVectors, a.exact, a.settings.seed) + ").";
    sources.push_back(Source::Colonius2006);
  }
  return out;
}

}  // namespace

// Assembles the page from top to bottom: the data, the percentile test, a section for each
// optional test that ran, the methods, the text report and the details for repeating the run. A
// failed analysis takes a short path that leaves out the results.
std::string HtmlReport(const AnalysisResult& r, const HtmlReportContext& c) {
  std::string out = HtmlDocumentStart("Race model inequality" +
                                      (c.dataName.empty() ? std::string() : ": " + c.dataName));
  out += HtmlHeader("Race model inequality", c);
  out += HtmlDataSection(c);
  // Returns before any result vector is read, but keeps the data and reproducibility sections,
  // which depend on the context alone. Cause and help are escaped because they are plain text.
  if (!r.ok) {
    out += "<section id=\"failure\">\n<h2>The analysis failed</h2>\n<p>The analysis failed: " +
           HtmlEscape(r.failureCause) +
           (r.failureHelp.empty() ? std::string()
                                  : std::string("; ").append(HtmlEscape(r.failureHelp))) +
           ". No numbers are reported.</p>\n</section>\n";
    out += HtmlReproducibilitySection(c, "");
    return out + HtmlDocumentEnd();
  }
  const int n = r.SubjectCount();
  // Shared by the figures and the text report below, so their numbers are formatted alike.
  const ReportOptions plain{"", "."};
  out += "<section id=\"percentile\">\n<h2>The percentile test</h2>\n";
  out += "<p>The means over the " + std::to_string(n) +
         " subjects at each percentile point; <i>t</i> is the paired <i>t</i> of Bound &minus; "
         "XY with " +
         std::to_string(n - 1) + " df, <i>p</i> its two-sided <i>p</i>, !! a violation.</p>\n";
  out += OverallTable(r);
  out += Paragraph(PercentileSentences(r));
  // Subject 0 selects the means; it is also the case in which BuildFigure sets the significance
  // marks that the caption mentions.
  out += Figure(CdfSvg(BuildFigure(r, 0, plain), "cdf", "The CDFs and the race-model bound"),
                "The CDFs of X, Y and XY and the race-model bound through the percentile points "
                "(means over the subjects); XY faster than the bound shaded, violations starred.");
  out += "</section>\n";
  // From here on a section depends on its test's ran flag, as does the matching passage in
  // MethodsParagraph. Both keep the same order, so results and methods can be read side by side.
  if (r.permutation.ran) {
    out += "<section id=\"permutation\">\n<h2>The permutation test</h2>\n" +
           SectionText(AppendPermutationSection, r) + Paragraph(PermutationSentences(r)) +
           "</section>\n";
  }
  // Pairs the text report's own section with a paragraph of sentences, the pattern used for the
  // optional tests that follow as well.
  if (r.calibrated.ran)
    out += "<section id=\"calibrated\">\n<h2>The calibrated test</h2>\n" +
           SectionText(AppendCalibratedSection, r) + Paragraph(CalibratedSentences(r)) +
           "</section>\n";
  if (r.grice.ran)
    out += "<section id=\"grice\">\n<h2>The Grice bound</h2>\n" +
           SectionText(AppendGriceSection, r) + Paragraph(GriceSentences(r)) + "</section>\n";
  if (r.capacity.ran)
    out += "<section id=\"capacity\">\n<h2>The capacity test</h2>\n" +
           SectionText(AppendCapacitySection, r) + Paragraph(CapacitySentences(r)) +
           Figure(CapacitySvg(BuildCapacityFigure(r, 0, plain), "capacity",
                              "The capacity coefficients"),
                  "Each subject's capacity coefficient C(t); C = 1 is unlimited capacity.") +
           "</section>\n";
  // The capacity and vertical tests add a figure after their paragraph; the other optional tests
  // do with text.
  if (r.vertical.ran)
    out += "<section id=\"vertical\">\n<h2>The vertical test</h2>\n" +
           SectionText(AppendVerticalSection, r) + Paragraph(VerticalSentences(r)) +
           Figure(VerticalSvg(BuildVerticalFigure(r, 0, plain), "vertical",
                              "The vertical test's differences"),
                  "The mean difference d of the CDFs at the fixed times; d &gt; 0 violates the "
                  "race model.") +
           "</section>\n";
  if (r.single.ran)
    out += "<section id=\"single\">\n<h2>Each subject alone</h2>\n" +
           SectionText(AppendSingleSection, r) + Paragraph(SingleSentences(r)) + "</section>\n";
  if (r.area.ran)
    out += "<section id=\"area\">\n<h2>The violation area</h2>\n" +
           SectionText(AppendAreaSection, r) + Paragraph(AreaSentences(r)) + "</section>\n";
  std::vector<Source> sources;
  // A statement of its own, because it fills sources, which the next call receives. Nested in that
  // call, the filling and the passing of sources would have no fixed order.
  const std::string methods = MethodsParagraph(r, sources);
  out += HtmlMethodsSection(methods, sources);
  // Folded away in a details element, since the table for each subject can be long.
  out +=
      "<section id=\"text-report\">\n<h2>The text report</h2>\n<details><summary>The results "
      "file as the program writes it, with every subject's table</summary>\n" +
      HtmlPre(ReportLines(r, plain), "report") + "</details>\n</section>\n";
  // The note on equal numbers is passed on this path and not after a failure, where there are no
  // numbers to compare.
  out += HtmlReproducibilitySection(
      c,
      "The same settings give the same numbers in the batch run, the desktop program, the "
      "page and the R and Python packages.");
  return out + HtmlDocumentEnd();
}

}  // namespace quellon
