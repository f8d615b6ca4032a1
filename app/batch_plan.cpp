/*
 * Runs a plan from the command line, with the pilot taken from the data file's lines or from a
 * trial table, and gives the host a default figure writer that refuses. The pilot and the settings
 * go into one request, the plan route fills the host's result lines, and these are saved before
 * the other output files. A cancelled plan takes the same path and ends the process only after its
 * files are written.
 */
#include "app/batch_plan.h"

#include <thread>

#include "app/html_output.h"
#include "app/outcome.h"
#include "app/plan_route.h"
#include "app/text_file.h"
#include "quellon/report.h"

namespace quellon {

void BatchHost::WritePlanFigure(const PlanResult&, const PlanReportOptions&,
                                const std::string& fileName, const FigureOptions&) {
  throw FileError("Unable to create file " + Quoted(fileName) +
                  ": this run of Quellon draws no figures");
}

void PlanFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                         const std::vector<HtmlDataFile>& tableFiles, const TrialImport* table) {
  if (table) {
    // A host that shows no data gets no text; the plan then has the table's study alone.
    if (host.ShowsData()) host.SetDataText(table->DataText());
  } else {
    host.LoadDataFile(cl.InputFileName);
  }
  if (const Choice* pcts = cl.Options.Find("-percentiles")) host.SetNPctilesText(pcts->texts[0]);
  PlanRequest request;
  // The request keeps only a pointer to this study, so it must live until the plan is done.
  // Without a table the pointer stays null and the empty study is not used.
  const Study study = table ? table->ToStudy() : Study{};
  if (table) request.study = &study;
  request.plan = *cl.Settings.plan;
  // hardware_concurrency may return 0 when the number is unknown; the plan then gets 1 thread, and
  // 8 where 8 are reported.
  request.plan.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  request.settings = cl.Settings.analysis;
  request.regional = regional;
  request.report.dataFileName = cl.InputFileName;
  request.report.decimalSeparator = regional.decimalSeparator;
  // The command is rebuilt from the options that were recognised, so an ignored parameter does not
  // appear in the report.
  std::vector<std::string> words;
  for (const Choice& c : cl.Options.List())
    for (std::string& w : ChoiceWords(c)) words.push_back(std::move(w));
  request.report.command = CommandLineText(cl.InputFileName, cl.OutputFileName, words);
  // A refused plan throws here, before the results file is touched.
  const PlanResult plan = ValueOf(PlanAndReport(host, request));
  host.SaveResultsFile(cl.OutputFileName);
  for (const OutputKind kind :
       {OutputKind::SavedData, OutputKind::ImportSummary, OutputKind::PlanCsv,
        OutputKind::PlanFigure, OutputKind::HtmlReport}) {
    for (const OptionSpec& option : Options()) {
      if (option.output != kind || !cl.Settings.Writes(option.name)) continue;
      const std::string& file = cl.Settings.OutputFile(option.name);
      // The saved data and the import summary exist only for a table; for plain data lines both
      // are skipped.
      if (kind == OutputKind::SavedData && table) host.SaveFile(file, table->DataText());
      if (kind == OutputKind::ImportSummary && table) host.SaveFile(file, ImportSummaryCsv(*table));
      if (kind == OutputKind::PlanCsv) host.SaveFile(file, PlanCsv(plan));
      if (kind == OutputKind::PlanFigure)
        host.WritePlanFigure(plan, request.report, file, cl.Settings.figure);
      if (kind == OutputKind::HtmlReport) {
        BatchHtmlInputs html;
        FillBatchHtmlContext(cl, host, tableFiles, table, regional, html);
        host.SaveFile(file, HtmlPlanReport(plan, PlanReportLines(plan, request.report),
                                           PlanParagraph(plan, request.report), html.context));
      }
    }
  }
  if (plan.cancelled) {
    host.Note("The plan was cancelled: " + Quoted(cl.OutputFileName) +
              " holds the counts of the studies simulated before.");
    // 130 is the shell's usual code for a run ended by Ctrl-C: 128 plus signal number 2.
    host.EndProcess(130);
  }
}

}  // namespace quellon
