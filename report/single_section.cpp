/*
 * Shows the single-participant results as a section of the text report and as CSV. Both walk the
 * same subjects in order, number them from 1 and treat an untested subject apart: the report says
 * so in its row, the CSV leaves its statistics empty. SingleCsv begins with SingleCsvHeader, so a
 * column changed in one must be changed in the other.
 */
#include "report/single_section.h"

#include "quellon/format_fixed.h"
#include "report/csv_export.h"
#include "report/results_report.h"

namespace quellon {

void AppendSingleSection(const AnalysisResult& r, const ReportOptions& options,
                         std::vector<std::string>& out) {
  const SingleResult& single = r.single;
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double value, int width, int decimals) {
    return FormatFixed(value, width, decimals, sep);
  };
  // Right-aligns a count; one wider than its field is written in full.
  auto number = [](long long value, int width) {
    std::string text = std::to_string(value);
    return text.size() < static_cast<std::size_t>(width)
               ? std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text
               : text;
  };
  out.push_back("");
  out.push_back("");
  out.push_back("Single-participant test: each subject's XY CDF against its race-model bound");
  out.push_back("(D: the largest distance above the bound, reached at t; p: from " +
                std::to_string(single.settings.resamples) + " bootstrap resamples at the bound,");
  out.push_back("seed " + std::to_string(single.settings.seed) +
                "; A+: the area above the bound in ms, p(A+) from the same resamples)");
  out.push_back("  Sub    nX    nY   nXY       D       t  F_XY(t)   Bound        p      A+  p(A+)");
  out.push_back(
      "=====  ====  ====  ====  ======  ======  =======  ======  =======  ======  ======");
  int tested = 0, significant = 0;
  for (std::size_t s = 0; s < single.subjects.size(); ++s) {
    const SingleSubjectResult& x = single.subjects[s];
    std::string row = number(static_cast<long long>(s + 1), 5) + ' ' + number(x.nX, 5) + ' ' +
                      number(x.nY, 5) + ' ' + number(x.nXY, 5);
    if (!x.tested) {
      out.push_back(row + "  not tested");
      continue;
    }
    ++tested;
    row += ' ' + fmt(x.d, 7, 4) + ' ' + fmt(x.t, 7, 2) + ' ' + fmt(x.fXY, 8, 4) + ' ' +
           fmt(x.bound, 7, 4) + ' ' + PValueText(x.p, 8, sep) + ' ' + fmt(x.aPlus, 7, 2) + ' ' +
           PValueText(x.pArea, 7, sep);
    // Only the p of D decides the mark and the count; p(A+) is shown without a mark of its own.
    if (x.p < 0.05) {
      row += " !!";
      ++significant;
    }
    out.push_back(row);
  }
  out.push_back("");
  // The total is the subjects tested, not all subjects: with five subjects, one untested and two
  // significant, the line reads "2 of 4 subjects violate".
  out.push_back(significant == 0
                    ? "Conclusion: No subject violates the race model significantly on its own."
                    : "Conclusion: " + std::to_string(significant) + " of " +
                          std::to_string(tested) +
                          (tested == 1 ? " subject violates" : " subjects violate") +
                          " the race model significantly on " +
                          (significant == 1 ? "its" : "their") + " own (marked !!).");
  if (single.subjects.size() > 1)
    out.push_back(
        "(Each subject's p is its own; over several subjects some fall below .05 by "
        "chance.)");
}

std::string SingleCsvHeader() {
  return "subject,label,n_x,n_y,n_xy,d,t,f_xy,bound,p,a_plus,p_area\r\n";
}

std::string SingleCsv(const AnalysisResult& r) {
  std::string out = SingleCsvHeader();
  for (std::size_t s = 0; s < r.single.subjects.size(); ++s) {
    const SingleSubjectResult& x = r.single.subjects[s];
    // The label list may be shorter than the subjects; a subject beyond its end gets an empty
    // field.
    out += std::to_string(s + 1) + ',' +
           (s < r.labels.size() ? CsvField(r.labels[s]) : std::string()) + ',' +
           std::to_string(x.nX) + ',' + std::to_string(x.nY) + ',' + std::to_string(x.nXY);
    if (x.tested) {
      for (const double v : {x.d, x.t, x.fXY, x.bound, x.p, x.aPlus, x.pArea})
        out += ',' + CsvNumber(v);
    } else {
      // Seven commas stand for the seven statistics of the other branch, so each row keeps its
      // twelve fields.
      out += ",,,,,,,";
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace quellon
