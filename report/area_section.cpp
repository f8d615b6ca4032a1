/*
 * Writes the violation area in two forms, fixed-width report lines and CSV. Both go through the
 * same AreaResult: one row per subject, then the group tests of A and A_bc. The report uses the
 * caller's decimal separator and ends with a conclusion drawn from A_bc; the CSV takes no report
 * options and keeps one column layout for subject and group rows.
 */
#include "report/area_section.h"

#include "quellon/format_fixed.h"
#include "report/csv_export.h"
#include "report/results_report.h"

namespace quellon {

void AppendAreaSection(const AnalysisResult& r, const ReportOptions& options,
                       std::vector<std::string>& out) {
  const AreaResult& area = r.area;
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double value, int width, int decimals) {
    return FormatFixed(value, width, decimals, sep);
  };
  const int n = static_cast<int>(area.subjects.size());
  out.push_back("");
  out.push_back("");
  out.push_back("Violation area between the XY CDF and the race-model bound (ms; > 0: XY faster):");
  out.push_back("A = A+ - A-; A_bc = A less the bound's bias (delta), which the test uses.");
  out.push_back("  Sub         A       A+       A-    delta     A_bc");
  out.push_back("=====  ========  =======  =======  =======  =======");
  for (int s = 0; s < n; ++s) {
    const AreaSubjectResult& x = area.subjects[static_cast<std::size_t>(s)];
    std::string who = std::to_string(s + 1);
    // Right-aligns the subject number in five characters, so 12 gets three spaces. The size check
    // keeps the unsigned subtraction from wrapping for longer numbers.
    who.insert(0, who.size() < 5 ? 5 - who.size() : 0, ' ');
    out.push_back(who + ' ' + fmt(x.a, 9, 2) + ' ' + fmt(x.aPlus, 8, 2) + ' ' +
                  fmt(x.aMinus, 8, 2) + ' ' + fmt(x.delta, 8, 2) + ' ' + fmt(x.aBc, 8, 2));
  }
  out.push_back("");
  // One subject gives no spread to test, so the section ends here, after the subject table.
  if (n < 2) {
    out.push_back(
        "Conclusion: No test of the area: the test across subjects needs at least 2 "
        "subjects.");
    return;
  }
  out.push_back(
      std::to_string(area.signVectors) + " sign permutations (" +
      (area.exact ? std::string("exact") : "random, seed " + std::to_string(area.settings.seed)) +
      "); one-sided tests of mean > 0");
  out.push_back("          Mean       t     p(t)  p(sign)");
  out.push_back("=====  =======  ======  =======  =======");
  // The "!!" follows the sign-flip p, as the conclusion does, and not the p of the t test.
  auto group = [&](const char* name, const AreaGroupTest& test) {
    out.push_back(std::string(name) + ' ' + fmt(test.mean, 8, 2) + ' ' +
                  TValueText(test.t, n, 7, sep) + ' ' + PValueText(test.pT, 8, sep) + ' ' +
                  PValueText(test.pSignFlip, 8, sep) + (test.pSignFlip < 0.05 ? " !!" : ""));
  };
  group("    A", area.a);
  group(" A_bc", area.aBc);
  out.push_back("");
  // The first character decides the joining text below: a p that already starts with "<" gets only
  // a space, any other gets " = ".
  const std::string p = PValueText(area.aBc.pSignFlip, 0, sep);
  out.push_back(std::string(area.aBc.pSignFlip < 0.05
                                ? "Conclusion: Significant violation area (A_bc), sign-flip p"
                                : "Conclusion: No significant violation area (A_bc), sign-flip p") +
                (p[0] == '<' ? " " : " = ") + p);
}

std::string AreaCsvHeader() {
  return "subject,label,a,a_plus,a_minus,delta,a_bc,mean_bound,mean_xy,t,p_t,p_signflip\r\n";
}

std::string AreaCsv(const AnalysisResult& r) {
  const AreaResult& area = r.area;
  std::string out = AreaCsvHeader();
  for (std::size_t s = 0; s < area.subjects.size(); ++s) {
    const AreaSubjectResult& x = area.subjects[s];
    out +=
        std::to_string(s + 1) + ',' + (s < r.labels.size() ? CsvField(r.labels[s]) : std::string());
    for (const double v : {x.a, x.aPlus, x.aMinus, x.delta, x.aBc, x.meanBound, x.meanXY})
      out += ',' + CsvNumber(v);
    // Subject rows leave t, p_t and p_signflip empty, which fills the twelve columns of the
    // header.
    out += ",,,\r\n";
  }
  const bool tested = area.subjects.size() > 1;
  auto group = [&](const char* name, const AreaGroupTest& test) {
    // The mean goes in column a for A_bc too; the seven commas then pass a_plus to mean_xy and
    // land on t. Below two subjects the mean is still written, but the three test fields stay
    // empty.
    out += std::string("group,") + name + ',' + CsvNumber(test.mean) + ",,,,,,," +
           (tested ? CsvNumber(test.t) + ',' + CsvNumber(test.pT) + ',' + CsvNumber(test.pSignFlip)
                   : std::string(",,")) +
           "\r\n";
  };
  group("A", area.a);
  group("A_bc", area.aBc);
  return out;
}

}  // namespace quellon
