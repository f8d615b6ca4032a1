#include "app/batch_run.h"

#include "app/output_files.h"
#include "app/text_file.h"
#include "engine/analysis_run.h"
#include "report/csv_export.h"
#include "report/import_summary.h"
#include "report/results_report.h"

namespace quellon {

std::string BatchHost::DataFileBytes(const std::string& fileName) {
  return ReadDataFileBytes(fileName);
}

bool RunFromCommandLine(RunState& state, const CommandLineState& cl, BatchHost& host,
                        const FigureWriter& writeFigure) {
  // Nothing is read or written when an output would overwrite the data or another output.
  CheckOutputFiles(cl);
  std::optional<TrialImport> table;
  if (cl.TableGiven) {
    table = ImportTrialTable(host.DataFileBytes(cl.InputFileName), cl.Import, cl.InputFileName,
                             state.Separators);
    host.SetDataText(table->DataText());
    if (const int few = table->FewTrialSubjects()) host.ShowMessage(FewTrialsWarning(few));
  } else {
    host.LoadDataFile(cl.InputFileName);
  }
  const std::vector<std::string> labels = table ? table->Labels() : std::vector<std::string>();
  if (cl.PctsGiven) host.SetNPctilesText(cl.PctsText);
  const bool analysed = PrepareAnalysis(state, host);
  if (analysed) WriteResults(state, host, cl.PermutationGiven ? &cl.Permutation : nullptr);
  host.SaveResultsFile(cl.OutputFileName);
  if (table && cl.SaveDataGiven) SaveFileBytes(cl.SaveDataFileName, table->DataText());
  if (table && cl.SummaryGiven) SaveFileBytes(cl.SummaryFileName, ImportSummaryCsv(*table));
  // After a failed analysis the table holds its header only, never older numbers.
  if (cl.CsvGiven) {
    SaveFileBytes(cl.CsvFileName,
                  analysed ? ResultsCsv(TakeSnapshot(state, "", labels)) : CsvHeader());
  }
  if (analysed && cl.PlotGiven && writeFigure)
    writeFigure(state, cl.InputFileName, cl.PlotFileName, FigureKind::Cdf);
  if (analysed && cl.CapacityPlotGiven && writeFigure)
    writeFigure(state, cl.InputFileName, cl.CapacityPlotFileName, FigureKind::Capacity);
  return analysed;
}

}  // namespace quellon
