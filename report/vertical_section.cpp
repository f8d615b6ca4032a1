/*
 * Writes the vertical test out twice: as a text section appended to the report's lines, and as CSV
 * with a row per subject and point followed by the group's rows. Both read the same VerticalResult
 * and use signVectors as the sign that p values exist: at 0 the section ends early and the CSV
 * leaves the p column empty.
 */
#include "report/vertical_section.h"

#include "quellon/format_fixed.h"
#include "report/csv_export.h"
#include "report/results_report.h"

namespace quellon {

void AppendVerticalSection(const AnalysisResult& r, const ReportOptions& options,
                           std::vector<std::string>& out) {
  const VerticalResult& v = r.vertical;
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double value, int width, int decimals) {
    return FormatFixed(value, width, decimals, sep);
  };
  out.push_back("");
  out.push_back("");
  out.push_back("Vertical test at fixed times, maximum t over " + std::to_string(v.p.size()) +
                " points (defective CDFs: omissions count):");
  if (v.signVectors > 0) {
    out.push_back(
        std::to_string(v.signVectors) + " sign permutations (" +
        (v.exact ? std::string("exact") : "random, seed " + std::to_string(v.settings.seed)) + ")");
  }
  out.push_back(v.catchSubjects > 0 ? "Kill-the-twin correction with the catch trials of " +
                                          std::to_string(v.catchSubjects) + " subjects"
                                    : "No catch trials: no correction for fast guesses");
  out.push_back("    p    Time        d       t  p(max)");
  out.push_back("=====  ======  =======  ======  ======");
  bool anySignificant = false;
  // Field widths and the blanks between them add up to the 38 characters of the rule above, so a
  // width changed here must change in both heading lines too.
  for (std::size_t k = 0; k < v.p.size(); ++k) {
    std::string row = fmt(v.p[k], 5, 3) + ' ' + fmt(v.meanTime[k], 7, 2) + ' ' +
                      fmt(v.meanD[k], 8, 4) + ' ' +
                      TValueText(v.t[k], static_cast<int>(v.d.size()), 7, sep) + ' ' +
                      PValueText(v.pFwer[k], 7, sep);
    if (v.signVectors > 0 && v.pFwer[k] < 0.05) {
      row += " !!";
      anySignificant = true;
    }
    out.push_back(row);
  }
  out.push_back("");
  // Returning here also keeps the division by signVectors below from meeting a zero.
  if (v.signVectors == 0) {
    out.push_back("Conclusion: the test needs at least 2 subjects.");
    return;
  }
  out.push_back(FamilyWiseConclusion(anySignificant, v.overallP, sep));
  if (v.exact) {
    // Small floors need more decimals to show: 1/1024 prints as 0.0010, but 1/16384 would print as
    // 0.0001 and gets eight, 0.00006104.
    const double floor = 1.0 / static_cast<double>(v.signVectors);
    out.push_back("(An exact test of " + std::to_string(v.d.size()) +
                  " subjects gives no p below 1/" + std::to_string(v.signVectors) + " = " +
                  FormatFixed(floor, 0, floor < 0.0001 ? 8 : 4, sep) + ".)");
  }
}

std::string VerticalCsvHeader() {
  return "subject,label,p,time,d,t,p_fwer\r\n";
}

std::string VerticalCsv(const AnalysisResult& r) {
  const VerticalResult& v = r.vertical;
  std::string out = VerticalCsvHeader();
  for (std::size_t s = 0; s < v.d.size(); ++s) {
    // The labels may be fewer than the subjects; the rest get an empty field.
    const std::string label = s < r.labels.size() ? CsvField(r.labels[s]) : std::string();
    for (std::size_t k = 0; k < v.p.size(); ++k) {
      // The two commas at the end hold the empty t and p_fwer fields, which belong to the group,
      // so the row keeps the header's seven fields.
      out += std::to_string(s + 1) + ',' + label + ',' + CsvNumber(v.p[k]) + ',' +
             CsvNumber(v.times[s][k]) + ',' + CsvNumber(v.d[s][k]) + ",,\r\n";
    }
  }
  for (std::size_t k = 0; k < v.p.size(); ++k) {
    // One subject gives no t over subjects, so that field stays empty.
    out += "group,," + CsvNumber(v.p[k]) + ',' + CsvNumber(v.meanTime[k]) + ',' +
           CsvNumber(v.meanD[k]) + ',' + (v.d.size() > 1 ? CsvNumber(v.t[k]) : std::string()) +
           ',' + (v.signVectors > 0 ? CsvNumber(v.pFwer[k]) : std::string()) + "\r\n";
  }
  return out;
}

}  // namespace quellon
