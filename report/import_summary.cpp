#include "report/import_summary.h"

#include "report/csv_export.h"

namespace quellon {

namespace {

void AppendRow(std::string& out, const std::string& subject, const std::string& label,
               const ImportCounts& c) {
  out += subject;
  out += ',';
  out += CsvField(label);
  for (long long n : {c.kept[CondX], c.kept[CondY], c.kept[CondXY], c.omitted, c.outsideRange,
                      c.filtered, c.otherConditions}) {
    out += ',';
    out += std::to_string(n);
  }
  out += "\r\n";
}

}  // namespace

std::string ImportSummaryCsv(const TrialImport& table) {
  std::string out = "subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions\r\n";
  for (std::size_t s = 0; s < table.subjects.size(); ++s)
    AppendRow(out, std::to_string(s + 1), table.subjects[s].label, table.subjects[s].counts);
  AppendRow(out, "total", "", table.Total());
  return out;
}

}  // namespace quellon
