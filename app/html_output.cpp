#include "app/html_output.h"

#include "app/data_lines.h"
#include "quellon/data_line_reader.h"
#include "quellon/limits.h"

namespace quellon {

void FillBatchHtmlContext(const CommandLineState& cl, BatchHost& host,
                          const std::vector<std::string>& dataFiles, const TrialImport* table,
                          const Regional& regional, BatchHtmlInputs& inputs) {
  HtmlReportContext& c = inputs.context;
  c.dataName = cl.InputFileName;
  const std::vector<std::string> files =
      dataFiles.empty() ? std::vector<std::string>{cl.InputFileName} : dataFiles;
  std::string bytes;
  for (const std::string& name : files) {
    bytes = host.DataFileBytes(name);
    c.files.push_back(HtmlDataFileOf(name, bytes));
  }
  c.table = table;
  c.import = cl.Settings.import;
  if (table) {
    inputs.study = table->ToStudy();
  } else {
    // The trial counts of the data lines as the analysis read them (the last file's bytes
    // are the data file's).
    DataLines lines;
    lines.SetFromFileBytes(std::move(bytes));
    const int subjects = std::min(lines.LineCount() / 3, MaxSubjects);
    inputs.study = ReadDataLines(
                       subjects, [&](int i, std::string&) { return lines.LineView(i); }, regional)
                       .study;
  }
  c.study = &inputs.study;
  c.command =
      CommandLineText(cl.InputFileName, cl.OutputFileName, EquivalentOptionWords(cl.Options));
  c.seed = cl.Settings.seed;
  c.date = ReportDate();
}

}  // namespace quellon
