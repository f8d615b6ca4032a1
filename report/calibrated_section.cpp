/*
 * Appends the calibrated test as report lines: what was tested and how it was resampled, a table,
 * the family-wise conclusion and a note on the smallest p the resampling can give. The table reads
 * the result's vectors by the index of the percentile in r.pcts, so they must run parallel to it.
 */
#include "report/calibrated_section.h"

#include "quellon/format_fixed.h"
#include "report/results_report.h"

namespace quellon {

void AppendCalibratedSection(const AnalysisResult& r, const ReportOptions& options,
                             std::vector<std::string>& out) {
  const CalibratedResult& c = r.calibrated;
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double value, int width, int decimals) {
    return FormatFixed(value, width, decimals, sep);
  };
  out.push_back("");
  out.push_back("");
  out.push_back("Calibrated test of the largest t over percentiles " + fmt(c.settings.low, 5, 3) +
                " to " + fmt(c.settings.high, 5, 3) + ":");
  out.push_back("each bound less its bias at the race-model bound, p from " +
                std::to_string(c.settings.resamples) + " studies");
  out.push_back("resampled there (seed " + std::to_string(c.settings.seed) + ")");
  out.push_back("  Pct   Bound    Bias       t  p(max)");
  out.push_back("=====  ======  ======  ======  ======");
  for (std::size_t i = 0; i < r.pcts.size(); ++i) {
    // Points left out of the test get no row, but i still counts them, which keeps the vectors in
    // step.
    if (!c.tested[i]) continue;
    std::string row = fmt(r.pcts[i], 5, 3) + ' ' + fmt(c.bound[i], 7, 2) + ' ' +
                      fmt(c.bias[i], 7, 2) + ' ' + fmt(c.t[i], 7, 3) + ' ' +
                      PValueText(c.p[i], 6, sep);
    if (c.p[i] < 0.05) row += " !!";
    out.push_back(row);
  }
  out.push_back("");
  out.push_back(FamilyWiseConclusion(c.overallP < 0.05, c.overallP, sep));
  // The observed study counts as one of the resampled ones.
  const long long studies = static_cast<long long>(c.settings.resamples) + 1;
  // With 999 resamples this is 1/1000, printed as 0.0010. With 99999 it is 0.00001, which four
  // decimals would show as zero, hence the switch to eight.
  const double floor = 1.0 / static_cast<double>(studies);
  std::string note = std::to_string(c.settings.resamples);
  note += " resampled studies give no p below 1/" + std::to_string(studies) + " = " +
          FormatFixed(floor, 0, floor < 0.0001 ? 8 : 4, sep);
  out.push_back("(" + note + ".)");
}

}  // namespace quellon
