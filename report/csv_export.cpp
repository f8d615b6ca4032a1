#include "report/csv_export.h"

#include <charconv>
#include <initializer_list>

#include "engine/group_statistics.h"
#include "engine/percentiles.h"
#include "report/results_report.h"

namespace quellon {

namespace {

constexpr std::string_view Header = "subject,pct,x,y,z,bound,t,p,significant,p_max,viol";

void AppendRow(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += ',';
    out += CsvField(f);
    first = false;
  }
  out += "\r\n";
}

}  // namespace

std::string CsvHeader() {
  return std::string(Header) + "\r\n";
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvNumber(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string ResultsCsv(const RunState& state) {
  std::string out = CsvHeader();
  const int n = state.NSubjects;
  const PermutationResult& perm = state.Permutation;
  for (int i = 1; i <= state.NPctiles; ++i) {
    const double* m = state.MeanResults[i];
    const double t = state.TValues[i];
    AppendRow(out, {"mean", CsvNumber(PercentilePoint(i, state.NPctiles)), CsvNumber(m[ColX]),
                    CsvNumber(m[ColY]), CsvNumber(m[ColZ]), CsvNumber(m[ColBound]), CsvNumber(t),
                    n > 1 ? CsvNumber(FProbability(1, n - 1, t * t)) : std::string(),
                    IsSignificant(state, i) ? "1" : "0",
                    perm.Ran && perm.Tested[i] ? CsvNumber(perm.P[i]) : std::string(), ""});
  }
  for (int s = 1; s <= n; ++s) {
    const std::string viol = CsvNumber(ViolationMeasure(state, s));
    for (int i = 1; i <= state.NPctiles; ++i) {
      const TSubjectResult& r = state.SubjectResults[s][i];
      AppendRow(out,
                {std::to_string(s), CsvNumber(PercentilePoint(i, state.NPctiles)), CsvNumber(r.X),
                 CsvNumber(r.Y), CsvNumber(r.Z), CsvNumber(r.Bound), "", "", "", "", viol});
    }
  }
  return out;
}

}  // namespace quellon
