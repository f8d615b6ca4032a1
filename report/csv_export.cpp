/*
 * Turns an AnalysisResult into one CSV text: a header line, a row per percentile point for the
 * means, then the same rows for subject 1, subject 2 and so on. Rows go through AppendRow, which
 * quotes the cells with CsvField and closes the line. The header and the two row lists name the
 * columns separately, so they have to change together. A test that did not run leaves its fixed
 * cells empty, whereas the calibrated columns disappear from header and rows alike.
 */
#include "report/csv_export.h"

#include "quellon/report.h"

#include "quellon/number_chars.h"

#include <charconv>
#include <initializer_list>
#include <vector>

namespace quellon {

namespace {

// 17 names, in the order in which both row lists of ResultsCsv fill their 17 cells. A column added
// here without a cell in both lists shifts the values after it.
constexpr std::string_view Header =
    "subject,pct,x,y,z,bound,t,p,significant,p_max,viol,label,grice,t_grice,p_grice,capacity_z,"
    "capacity_p";

void AppendRow(std::string& out, std::initializer_list<std::string> fields,
               const std::vector<std::string>& more = {}) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += ',';
    out += CsvField(f);
    first = false;
  }
  // These cells take a leading comma without a check, because the fixed fields have already been
  // written in front of them.
  for (const std::string& f : more) out += ',' + CsvField(f);
  out += "\r\n";
}

}  // namespace

// Gives the fixed names; the AND design's names and the calibrated columns come from HeaderOf,
// which needs the analysis.
std::string CsvHeader() {
  return std::string(Header) + "\r\n";
}

namespace {

// The header of a result: an AND design's capacity columns say so, and the calibrated
// test's columns follow the others when it ran (a table without it keeps its columns).
std::string HeaderOf(const AnalysisResult& analysis) {
  std::string header(Header);
  // The 21 in the next line is the length of the text searched for: 10 + 1 + 10 characters. It has
  // to follow the text if a column is renamed.
  if (analysis.capacity.andDesign)
    header.replace(header.find("capacity_z,capacity_p"), 21, "capacity_and_z,capacity_and_p");
  if (analysis.calibrated.ran) header += ",bound_cal,t_cal,p_cal";
  return header + "\r\n";
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  // A quote inside the text is doubled, so a"b comes out as "a""b".
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvNumber(double value) {
  return ShortestDouble(value);
}

std::string ResultsCsv(const AnalysisResult& analysis) {
  std::string out = HeaderOf(analysis);
  const int n = analysis.SubjectCount();
  const PermutationResult& perm = analysis.permutation;
  const bool grice = analysis.grice.ran;
  // Besides having run, the test must hold one entry per subject, since the subject rows index it
  // by s - 1.
  const bool capacity =
      analysis.capacity.ran && static_cast<int>(analysis.capacity.subjects.size()) == n;
  const CalibratedResult& cal = analysis.calibrated;
  // The calibrated test's columns, on a row of the means (subject -1) or of a subject.
  auto calibrated = [&](int s, size_t k) -> std::vector<std::string> {
    // No cells at all here, to match a header without the three names; a point left untested still
    // needs three empty cells to keep the row's width.
    if (!cal.ran) return {};
    if (!cal.tested[k]) return {"", "", ""};
    if (s < 0) return {CsvNumber(cal.bound[k]), CsvNumber(cal.t[k]), CsvNumber(cal.p[k])};
    // A subject has a corrected bound of its own, but t and p are group values, so those two cells
    // stay empty.
    return {CsvNumber(cal.subjects[static_cast<size_t>(s)][k]), "", ""};
  };
  for (size_t k = 0; k < analysis.pcts.size(); ++k) {
    const auto& m = analysis.means[k];
    const double t = analysis.tValues[k];
    AppendRow(out,
              {"mean", CsvNumber(analysis.pcts[k]), CsvNumber(m.x), CsvNumber(m.y), CsvNumber(m.xy),
               CsvNumber(m.bound), n > 1 ? CsvNumber(t) : std::string(),
               n > 1 ? CsvNumber(analysis.pValues[k]) : std::string(),
               analysis.significant[k] ? "1" : "0",
               perm.ran && perm.tested[k] ? CsvNumber(perm.p[k]) : std::string(), "", "",
               grice ? CsvNumber(analysis.grice.mean[k]) : "",
               grice && n > 1 ? CsvNumber(analysis.grice.t[k]) : "",
               grice && n > 1 ? CsvNumber(analysis.grice.p[k]) : "",
               capacity ? CsvNumber(analysis.capacity.group.z) : "",
               capacity ? CsvNumber(analysis.capacity.group.p) : ""},
              calibrated(-1, k));
  }
  // Violation and label belong to the subject and are repeated on each of its rows. With 10 points
  // and 20 subjects the table has 10 + 200 rows under the header.
  for (int s = 1; s <= n; ++s) {
    const std::string viol = CsvNumber(analysis.violations[s - 1]);
    const std::string label = analysis.labels.empty() ? std::string() : analysis.labels[s - 1];
    for (size_t k = 0; k < analysis.pcts.size(); ++k) {
      const auto& r = analysis.subjects[s - 1][k];
      AppendRow(out,
                {std::to_string(s), CsvNumber(analysis.pcts[k]), CsvNumber(r.x), CsvNumber(r.y),
                 CsvNumber(r.xy), CsvNumber(r.bound), "", "", "", "", viol, label,
                 grice ? CsvNumber(analysis.grice.subjects[s - 1][k]) : "", "", "",
                 capacity ? CsvNumber(analysis.capacity.subjects[s - 1].test.z) : "",
                 capacity ? CsvNumber(analysis.capacity.subjects[s - 1].test.p) : ""},
                calibrated(s - 1, k));
    }
  }
  return out;
}

}  // namespace quellon
