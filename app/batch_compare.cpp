/*
 * Runs the comparison of two groups or levels of a trial table and gives the host a default figure
 * writer that refuses. The table becomes two studies, the host runs the work that compares them,
 * and the comparison then feeds the results file and the output files. Both the studies and the
 * comparison are unwrapped before the first file is saved, so a refusal leaves nothing written.
 */
#include "app/batch_compare.h"

#include <algorithm>
#include <tuple>

#include "app/html_output.h"
#include "app/outcome.h"
#include "app/text_file.h"
#include "app/text_numbers.h"
#include "quellon/comparison_report.h"
#include "quellon/message_text.h"

namespace quellon {

// A host that can draw overrides this. When it throws, the results file and the CSV tables are
// already saved, but the HTML report, which comes later, is not.
void BatchHost::WriteComparisonFigure(const Comparison&, const ReportOptions&,
                                      const std::string& fileName, const FigureOptions&) {
  throw FileError("Unable to create file " + Quoted(fileName) +
                  ": this run of Quellon draws no figures");
}

void CompareFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                            const std::vector<HtmlDataFile>& tableFiles, const TableSource& source,
                            const TrialImport& table) {
  // The callback imports again from the source's files, so the caller must keep the source filled
  // until this returns.
  ComparedStudies studies =
      ValueOf(StudiesToCompare(cl.Settings.import, table, [&](const ImportSettings& at) {
        return source.Import(at, regional);
      }));
  Settings settings = cl.Settings.analysis;
  // A negative count becomes 0, so "-5" gives no percentiles; without the option the settings' own
  // count stays.
  if (const Choice* pcts = cl.Options.Find("-percentiles"))
    settings.percentiles = std::max(0, TextToInt(pcts->texts.at(0)));
  settings.decimalSeparator = regional.decimalSeparator;
  settings.allowNegativeRts = true;
  if (cl.Settings.import.soa)
    std::tie(settings.soaX, settings.soaY) = SoasAt(*cl.Settings.import.soa);
  ComparisonSettings compare = ComparisonSettingsOf(settings);
  compare.seed = cl.Settings.seed;  // also without a permutation test
  // Starts as an error, so work that never ran cannot pass for a comparison. The work fills it by
  // reference and must have ended when the host returns.
  Outcome<Comparison> result = Error{};
  host.ExecutePlanWork(
      [&](const Settings& s) {
        result = studies.within ? CompareLevels(studies.a, studies.b, s, compare)
                                : CompareGroups(studies.a, studies.b, s, compare);
      },
      settings);
  Comparison comparison = ValueOf(std::move(result));
  // The comparing functions get only the studies and settings, so the column and the names are
  // added here, before any report reads them.
  comparison.column = studies.column;
  comparison.nameA = studies.nameA;
  comparison.nameB = studies.nameB;
  host.ClearResults();
  host.AppendResults(
      ComparisonReportLines(comparison, ReportOptions{"", regional.decimalSeparator}));
  host.ResultsCaretToStart();
  host.SaveResultsFile(cl.OutputFileName);
  // The outer list fixes the order of writing, whatever the order on the command line: -groupcsv
  // comes before -html. A kind missing from the list is not written by a comparison.
  for (const OutputKind kind :
       {OutputKind::SavedData, OutputKind::ImportSummary, OutputKind::GroupCsv,
        OutputKind::ContrastCsv, OutputKind::Figure, OutputKind::HtmlReport}) {
    for (const OptionSpec& option : Options()) {
      if (option.output != kind || !cl.Settings.Writes(option.name)) continue;
      const std::string& file = cl.Settings.OutputFile(option.name);
      if (kind == OutputKind::SavedData) host.SaveFile(file, table.DataText());
      if (kind == OutputKind::ImportSummary) host.SaveFile(file, ImportSummaryCsv(table));
      if (kind == OutputKind::GroupCsv) host.SaveFile(file, GroupComparisonCsv(comparison));
      if (kind == OutputKind::ContrastCsv) host.SaveFile(file, ContrastCsv(comparison));
      if (kind == OutputKind::Figure)
        host.WriteComparisonFigure(comparison,
                                   ReportOptions{cl.InputFileName, regional.decimalSeparator}, file,
                                   cl.Settings.figure);
      if (kind == OutputKind::HtmlReport) {
        BatchHtmlInputs html;
        FillBatchHtmlContext(cl, host, tableFiles, &table, regional, html);
        host.SaveFile(file, HtmlComparisonReport(comparison, html.context));
      }
    }
  }
}

}  // namespace quellon
