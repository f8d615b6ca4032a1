#include "app/batch_run.h"

#include "report/vertical_section.h"

#include <stdexcept>

#include "app/output_files.h"
#include "app/text_file.h"
#include "engine/analysis_run.h"
#include "engine/message_text.h"
#include "report/csv_export.h"
#include "report/import_summary.h"
#include "report/results_report.h"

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

void BatchHost::CheckOutputs(const CommandLineState& cl) {
  CheckOutputFiles(cl);
}

std::string AnalysisFailedText(const RunState& state) {
  std::string text = "The analysis failed";
  if (!state.FailureCause.empty()) text += ": " + state.FailureCause;
  if (!state.FailureHelp.empty()) text += "; " + state.FailureHelp;
  return text + ".";
}

std::string AnalysisFailedLine(const RunState& state, const std::string& resultsFileName) {
  return AnalysisFailedText(state) + " The results file " + Quoted(resultsFileName) + " is empty.";
}

std::optional<AnalysisResult> RunFromCommandLine(RunState& state, const CommandLineState& cl,
                                                 BatchHost& host, const FigureWriter& writeFigure) {
  // Nothing is read or written after a bad value of a table option, or when an output
  // would overwrite the data or another output.
  if (!cl.OptionValueErrors.empty()) throw OptionError(cl.OptionValueErrors.front());
  host.CheckOutputs(cl);
  std::optional<TrialImport> table;
  if (cl.TableGiven) {
    table = ImportTrialTable(host.DataFileBytes(cl.InputFileName), cl.Import, cl.InputFileName,
                             state.Separators);
    if (host.ShowsData()) host.SetDataText(table->DataText());
    for (const ImportNotice& notice :
         ImportNotices(*table, cl.Import, cl.InputFileName, cl.RtUnitGiven,
                       state.Separators.DecimalSeparator)) {
      if (notice.message)
        host.ShowMessage(notice.text);
      else
        host.Note(notice.text);
    }
  } else {
    host.LoadDataFile(cl.InputFileName);
  }
  state.SubjectLabels = table ? table->Labels() : std::vector<std::string>();
  if (cl.PctsGiven) host.SetNPctilesText(cl.PctsText);
  // A table's study goes to the analysis as numbers; the data lines only where they are shown.
  const Study study = table && !host.ShowsData() ? table->ToStudy() : Study{};
  const bool analysed = PrepareAnalysis(state, host, table && !host.ShowsData() ? &study : nullptr);
  AnalysisResult result;
  if (analysed) {
    result = FinishAnalysis(state, host, cl.PermutationGiven ? &cl.Permutation : nullptr);
    WriteReport(result, host);
  }
  host.SaveResultsFile(cl.OutputFileName);
  if (table && cl.SaveDataGiven) host.SaveFile(cl.SaveDataFileName, table->DataText());
  if (table && cl.SummaryGiven) host.SaveFile(cl.SummaryFileName, ImportSummaryCsv(*table));
  // After a failed analysis the table holds its header only, never older numbers.
  if (cl.CsvGiven) {
    host.SaveFile(cl.CsvFileName, analysed ? ResultsCsv(result) : CsvHeader());
  }
  if (cl.VerticalCsvGiven) {
    host.SaveFile(cl.VerticalCsvFileName,
                  analysed && result.vertical.ran ? VerticalCsv(result) : VerticalCsvHeader());
  }
  if (analysed && cl.PlotGiven && writeFigure)
    writeFigure(result, cl.InputFileName, cl.PlotFileName, FigureKind::Cdf, cl.Figure);
  if (analysed && cl.CapacityPlotGiven && writeFigure)
    writeFigure(result, cl.InputFileName, cl.CapacityPlotFileName, FigureKind::Capacity, cl.Figure);
  if (!analysed) {
    host.Note(AnalysisFailedLine(state, cl.OutputFileName));
    return std::nullopt;
  }
  return result;
}

}  // namespace quellon
