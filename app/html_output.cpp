/*
 * Fills the context of a batch run's HTML report from its command line. The study comes from the
 * imported trial table, or else from the data file, whose bytes are fetched from the host and
 * parsed here. The context then points into the same `inputs` object, so that object must stay in
 * place for as long as the context is used.
 */
#include "app/html_output.h"

#include "app/data_lines.h"
#include "quellon/data_line_reader.h"
#include "quellon/limits.h"

namespace quellon {

void FillBatchHtmlContext(const CommandLineState& cl, BatchHost& host,
                          const std::vector<HtmlDataFile>& tableFiles, const TrialImport* table,
                          const Regional& regional, BatchHtmlInputs& inputs) {
  HtmlReportContext& c = inputs.context;
  c.dataName = cl.InputFileName;
  c.table = table;
  c.import = cl.Settings.import;
  if (table) {
    c.files = tableFiles;
    inputs.study = table->ToStudy();
  } else {
    // The data lines' hash and trial counts as the analysis read them.
    std::string bytes = host.DataFileBytes(cl.InputFileName);
    // Must come before the bytes are moved into `lines`.
    c.files = {HtmlDataFileOf(cl.InputFileName, bytes)};
    DataLines lines;
    lines.SetFromFileBytes(std::move(bytes));
    // Integer division drops an incomplete last group: 8 lines give 2 subjects.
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
