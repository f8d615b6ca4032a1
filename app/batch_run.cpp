#include "app/batch_run.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "app/batch_compare.h"
#include "app/batch_plan.h"
#include "app/html_output.h"
#include "app/outcome.h"
#include "app/output_files.h"
#include "app/table_source.h"
#include "app/text_file.h"
#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "quellon/report.h"

namespace quellon {

std::string BatchHost::DataFileBytes(const std::string& fileName) {
  return ReadDataFileBytes(fileName);
}

void BatchHost::Note(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void BatchHost::SaveFile(const std::string& fileName, const std::string& bytes) {
  SaveFileBytes(fileName, bytes);
}

void BatchHost::CheckOutputs(const CommandLineState& cl,
                             const std::vector<std::string>& dataFiles) {
  CheckOutputFiles(cl, dataFiles);
}

std::optional<TableFileSet> BatchHost::DataFileSet(const std::string& name) {
  if (!IsFileNamePattern(name) && !IsFolder(name)) return std::nullopt;
  return ValueOf(ListTableFiles(name));
}

std::string AnalysisFailedLine(const AnalysisResult& result, const std::string& resultsFileName) {
  return AnalysisFailedText(result) + " The results file " + Quoted(resultsFileName) + " is empty.";
}

namespace {

void ShowImportNotices(const TrialImport& table, const CommandLineState& cl,
                       const Regional& regional, BatchHost& host) {
  for (const ImportNotice& notice :
       ImportNotices(table, cl.Settings.import, cl.InputFileName, cl.Settings.rtUnitGiven,
                     regional.decimalSeparator)) {
    if (notice.message)
      host.ShowMessage(notice.text);
    else
      host.Note(notice.text);
  }
}

// One analysis of the run and its output files: of the data file's lines, or of a table.
std::optional<AnalysisResult> AnalyzeAndSave(const CommandLineState& cl, const Regional& regional,
                                             BatchHost& host, const FigureWriter& writeFigure,
                                             const std::vector<HtmlDataFile>& tableFiles,
                                             const TrialImport* table) {
  if (table) {
    if (host.ShowsData()) host.SetDataText(table->DataText());
  } else {
    host.LoadDataFile(cl.InputFileName);
  }
  if (const Choice* pcts = cl.Options.Find("-percentiles")) host.SetNPctilesText(pcts->texts[0]);
  RouteRequest request;
  // A table's study goes to the analysis as numbers; its data lines only where they are shown.
  const Study study = table && !host.ShowsData() ? table->ToStudy() : Study{};
  if (table && !host.ShowsData()) request.study = &study;
  if (table) request.labels = table->Labels();
  request.settings = cl.Settings.analysis;
  request.showWarnings = cl.Settings.showWarnings;
  request.regional = regional;
  const AnalysisResult result = AnalyzeAndReport(host, request);
  const bool analysed = result.ok;
  host.SaveResultsFile(cl.OutputFileName);
  const ReportOptions report{cl.InputFileName, regional.decimalSeparator};
  // Each output the options name, in the order the program has always written them. After a
  // failed analysis a table holds its header only, never older numbers; no figure is drawn.
  for (const OutputKind kind :
       {OutputKind::SavedData, OutputKind::ImportSummary, OutputKind::ResultsCsv,
        OutputKind::VerticalCsv, OutputKind::SingleCsv, OutputKind::AreaCsv, OutputKind::Figure,
        OutputKind::CapacityFigure, OutputKind::HtmlReport}) {
    for (const OptionSpec& option : Options()) {
      if (option.output != kind || !cl.Settings.Writes(option.name)) continue;
      const std::string& file = cl.Settings.OutputFile(option.name);
      switch (kind) {
        case OutputKind::SavedData:
          if (table) host.SaveFile(file, table->DataText());
          break;
        case OutputKind::ImportSummary:
          if (table) host.SaveFile(file, ImportSummaryCsv(*table));
          break;
        case OutputKind::ResultsCsv:
          host.SaveFile(file, analysed ? ResultsCsv(result) : CsvHeader());
          break;
        case OutputKind::VerticalCsv:
          host.SaveFile(
              file, analysed && result.vertical.ran ? VerticalCsv(result) : VerticalCsvHeader());
          break;
        case OutputKind::SingleCsv:
          host.SaveFile(file,
                        analysed && result.single.ran ? SingleCsv(result) : SingleCsvHeader());
          break;
        case OutputKind::AreaCsv:
          host.SaveFile(file, analysed && result.area.ran ? AreaCsv(result) : AreaCsvHeader());
          break;
        case OutputKind::Figure:
        case OutputKind::CapacityFigure:
          if (analysed && writeFigure)
            writeFigure(result, report, file,
                        kind == OutputKind::Figure ? FigureKind::Cdf : FigureKind::Capacity,
                        cl.Settings.figure);
          break;
        case OutputKind::HtmlReport: {
          BatchHtmlInputs html;
          FillBatchHtmlContext(cl, host, tableFiles, table, regional, html);
          host.SaveFile(file, HtmlReport(result, html.context));
          break;
        }
        case OutputKind::PlanCsv:
        case OutputKind::PlanFigure:
        case OutputKind::GroupCsv:
        case OutputKind::ContrastCsv:
        case OutputKind::None:
          break;
      }
    }
  }
  if (!analysed) {
    host.Note(AnalysisFailedLine(result, cl.OutputFileName));
    return std::nullopt;
  }
  return result;
}

// The command line of the analysis at one SOA of the SOA column: its SOAs, the XY rows of
// that SOA, and (when the run has an analysis per SOA) its output files named after it.
CommandLineState AtSoa(const CommandLineState& cl, double soa, bool namedAfterSoa) {
  CommandLineState one = cl;
  one.Settings.import.soa = soa;
  std::tie(one.Settings.analysis.soaX, one.Settings.analysis.soaY) = SoasAt(soa);
  if (!namedAfterSoa) return one;
  one.OutputFileName = NameAtSoa(one.OutputFileName, soa);
  for (auto& [option, name] : one.Settings.outputs)
    if (!name.empty()) name = NameAtSoa(name, soa);
  return one;
}

// The line of the run's summary for the analysis at one SOA.
std::string SoaLine(const CommandLineState& one, double soa,
                    const std::optional<AnalysisResult>& result) {
  std::string line = "SOA " + ShortestDouble(soa) + " ms (-soas " +
                     ShortestDouble(one.Settings.analysis.soaX) + " " +
                     ShortestDouble(one.Settings.analysis.soaY) + "): ";
  if (!result) return line + "the analysis failed; " + Quoted(one.OutputFileName) + " is empty.";
  const auto marked = std::count(result->significant.begin(), result->significant.end(), true);
  return line +
         (marked == 0 ? std::string("no point")
                      : std::to_string(marked) + (marked == 1 ? " point" : " points")) +
         " marked !! in " + Quoted(one.OutputFileName) + ".";
}

}  // namespace

std::optional<AnalysisResult> RunFromCommandLine(const CommandLineState& cl,
                                                 const Regional& regional, BatchHost& host,
                                                 const FigureWriter& writeFigure) {
  // Nothing is read or written after a bad value of a table option, or when an output
  // would overwrite the data or another output.
  if (!cl.OptionValueErrors.empty()) throw OptionError(cl.OptionValueErrors.front());
  // A trial table may be a folder of files or a pattern of file names.
  const std::optional<TableFileSet> fileSet =
      cl.Settings.table ? host.DataFileSet(cl.InputFileName) : std::nullopt;
  const std::vector<std::string> dataFiles = fileSet ? fileSet->paths : std::vector<std::string>{};
  if (!cl.Settings.table) {
    host.CheckOutputs(cl, dataFiles);
    if (cl.Settings.plan) {
      PlanFromCommandLine(cl, regional, host, {}, nullptr);
      return std::nullopt;
    }
    return AnalyzeAndSave(cl, regional, host, writeFigure, {}, nullptr);
  }
  // A plan has one SOA of an SOA column (-soa): its table is that SOA's.
  const bool soaColumn =
      !cl.Settings.import.soaColumn.empty() && !cl.Settings.plan && !cl.Settings.Compares();
  if (!soaColumn) host.CheckOutputs(cl, dataFiles);
  TableSource input = ReadTableSource(
      {cl.InputFileName}, [&](const std::string& path) { return host.DataFileBytes(path); },
      fileSet);
  if (const std::string note = input.PassedOverNote(); !note.empty()) host.Note(note);
  // The report for a paper names the files as they were read, hashed once for every analysis.
  const std::vector<HtmlDataFile> tableFiles =
      cl.Settings.Writes("-html") ? input.HashedFiles() : std::vector<HtmlDataFile>{};
  // With an SOA column, the table of every SOA: its notices, and the SOAs there are.
  ImportSettings settings = cl.Settings.import;
  if (soaColumn) settings.soa.reset();
  const TrialImport table = ValueOf(input.Import(settings, regional));
  ShowImportNotices(table, cl, regional, host);
  if (cl.Settings.Compares()) {
    CompareFromCommandLine(cl, regional, host, tableFiles, input, table);
    return std::nullopt;
  }
  if (!soaColumn) {
    // The files' bytes are not needed by the analysis: their memory goes before it.
    input = TableSource{};
    if (cl.Settings.plan) {
      CommandLineState atSoa = cl;
      if (cl.Settings.import.soa)
        std::tie(atSoa.Settings.analysis.soaX, atSoa.Settings.analysis.soaY) =
            SoasAt(*cl.Settings.import.soa);
      PlanFromCommandLine(atSoa, regional, host, tableFiles, &table);
      return std::nullopt;
    }
    return AnalyzeAndSave(cl, regional, host, writeFigure, tableFiles, &table);
  }

  // One analysis per SOA of the XY rows (or of the one -soa names), X and Y shared; every
  // output name is checked first.
  std::vector<double> soas = table.soas;
  if (const std::optional<double> chosen = cl.Settings.import.soa) {
    if (!std::binary_search(soas.begin(), soas.end(), *chosen)) {
      std::string listed;
      for (const double soa : soas) listed += (listed.empty() ? "" : ", ") + ShortestDouble(soa);
      throw DataError("The SOA column " + Quoted(cl.Settings.import.soaColumn) +
                      " holds no XY row of SOA " + ShortestDouble(*chosen) +
                      " ms; its SOAs: " + (listed.empty() ? "none" : listed) + ".");
    }
    soas = {*chosen};
  }
  std::vector<CommandLineState> runs;
  for (const double soa : soas) {
    runs.push_back(AtSoa(cl, soa, !cl.Settings.import.soa));
    host.CheckOutputs(runs.back(), dataFiles);
  }
  // Every SOA's table is checked (its counts only) before any file is written: a subject
  // without XY trials at one SOA stops the run there, naming the SOA.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Outcome<TrialImport> checked = input.Import(runs[k].Settings.import, regional, false);
    if (!checked)
      throw DataError("SOA " + ShortestDouble(soas[k]) + " ms: " + checked.error().message);
  }
  std::vector<std::string> summary;
  std::optional<AnalysisResult> last;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const TrialImport atSoa = ValueOf(input.Import(runs[k].Settings.import, regional));
    last = AnalyzeAndSave(runs[k], regional, host, writeFigure, tableFiles, &atSoa);
    summary.push_back(SoaLine(runs[k], soas[k], last));
  }
  for (const std::string& line : summary) host.Note(line);
  return last;
}

}  // namespace quellon
