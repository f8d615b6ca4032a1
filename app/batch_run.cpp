#include "app/batch_run.h"

#include "report/vertical_section.h"

#include <stdexcept>

#include "app/output_files.h"
#include "app/text_file.h"
#include "quellon/message_text.h"
#include "report/csv_export.h"
#include "report/import_summary.h"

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
  return ListTableFiles(name);
}

std::string AnalysisFailedLine(const AnalysisResult& result, const std::string& resultsFileName) {
  return AnalysisFailedText(result) + " The results file " + Quoted(resultsFileName) + " is empty.";
}

std::optional<AnalysisResult> RunFromCommandLine(const CommandLineState& cl,
                                                 const Regional& regional, BatchHost& host,
                                                 const FigureWriter& writeFigure) {
  // Nothing is read or written after a bad value of a table option, or when an output
  // would overwrite the data or another output.
  if (!cl.OptionValueErrors.empty()) throw OptionError(cl.OptionValueErrors.front());
  // A trial table may be a folder of files or a pattern of file names.
  const std::optional<TableFileSet> fileSet =
      cl.TableGiven ? host.DataFileSet(cl.InputFileName) : std::nullopt;
  host.CheckOutputs(cl, fileSet ? fileSet->paths : std::vector<std::string>{});
  std::optional<TrialImport> table;
  if (fileSet) {
    std::vector<std::string> contents;
    contents.reserve(fileSet->paths.size());
    std::vector<TableFile> files;
    for (const std::string& path : fileSet->paths) {
      contents.push_back(host.DataFileBytes(path));
      files.push_back({path, contents.back()});
    }
    if (const std::string note = PassedOverFilesNote(*fileSet, cl.InputFileName); !note.empty())
      host.Note(note);
    table = ImportTrialTables(files, cl.Import, regional);
  } else if (cl.TableGiven) {
    table = ImportTrialTable(host.DataFileBytes(cl.InputFileName), cl.Import, cl.InputFileName,
                             regional);
  }
  if (table) {
    if (host.ShowsData()) host.SetDataText(table->DataText());
    for (const ImportNotice& notice : ImportNotices(*table, cl.Import, cl.InputFileName,
                                                    cl.RtUnitGiven, regional.decimalSeparator)) {
      if (notice.message)
        host.ShowMessage(notice.text);
      else
        host.Note(notice.text);
    }
  } else {
    host.LoadDataFile(cl.InputFileName);
  }
  if (cl.PctsGiven) host.SetNPctilesText(cl.PctsText);
  RouteRequest request;
  // A table's study goes to the analysis as numbers; its data lines only where they are shown.
  const Study study = table && !host.ShowsData() ? table->ToStudy() : Study{};
  if (table && !host.ShowsData()) request.study = &study;
  if (table) request.labels = table->Labels();
  request.settings = cl.Analysis;
  if (cl.PermutationGiven) request.settings.permutation = cl.Permutation;
  request.showWarnings = cl.ShowWarnings;
  request.regional = regional;
  const AnalysisResult result = AnalyseAndReport(host, request);
  const bool analysed = result.ok;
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
    host.Note(AnalysisFailedLine(result, cl.OutputFileName));
    return std::nullopt;
  }
  return result;
}

}  // namespace quellon
