// The batch run: load the data file, analyse, write the report, save the results file.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/analysis_route.h"
#include "app/command_line.h"
#include "app/run_host.h"
#include "quellon/comparison.h"
#include "quellon/figure_options.h"
#include "quellon/plan_report.h"
#include "quellon/table_files.h"

namespace quellon {

// What a batch run needs of its shell beyond the analysis route's: the data and result
// lines moved to and from files, the percentile text, notes and output files.
class BatchHost : public RunHost {
 public:
  // Replace the data lines by the file's lines; FileError when it cannot be read.
  virtual void LoadDataFile(const std::string& fileName) = 0;
  // The bytes of the data file (a trial table); FileError when it cannot be read.
  virtual std::string DataFileBytes(const std::string& fileName);
  // Replace the data lines by a text in the data file's format.
  virtual void SetDataText(std::string_view text) = 0;
  // True when the data lines are shown (the window's data box): a trial table's data lines
  // are then written there too; otherwise its study is analysed without any text.
  virtual bool ShowsData() const { return false; }
  virtual void SetNPctilesText(const std::string& text) = 0;
  // Save the result lines to the file; FileError when it cannot be created.
  virtual void SaveResultsFile(const std::string& fileName) = 0;
  // A line on standard error that never waits for an answer: notes of the import, the
  // last line of a failed run.
  virtual void Note(std::string_view text);
  // Write an output file (the CSV tables, the saved data lines, the import summary);
  // FileError when it cannot be written.
  virtual void SaveFile(const std::string& fileName, const std::string& bytes);
  // Check the output files before anything is read or written (CheckOutputFiles), also
  // against the files of a data folder or pattern.
  virtual void CheckOutputs(const CommandLineState& cl,
                            const std::vector<std::string>& dataFiles = {});
  // The files the data file name stands for when it is a folder or a pattern (ListTableFiles);
  // nothing for one file.
  virtual std::optional<TableFileSet> DataFileSet(const std::string& name);
  // True when a parameter names an existing file (NamesExistingFile for real files).
  virtual bool FileExists(const std::string& name) const { return NamesExistingFile(name); }
  // Draws a plan's figure (-planplot); FileError when it cannot be written or drawn here.
  virtual void WritePlanFigure(const PlanResult& plan, const PlanReportOptions& report,
                               const std::string& fileName, const FigureOptions& options);
  // Draws a comparison's figure (-plot with -group or -contrast); FileError as above.
  virtual void WriteComparisonFigure(const Comparison& comparison, const ReportOptions& report,
                                     const std::string& fileName, const FigureOptions& options);
};

// Writes a plan's figure; FileError when the file cannot be written.
using PlanFigureWriter =
    std::function<void(const PlanResult& plan, const PlanReportOptions& report,
                       const std::string& fileName, const FigureOptions& options)>;

// Writes a comparison's figure; FileError when the file cannot be written.
using ComparisonFigureWriter =
    std::function<void(const Comparison& comparison, const ReportOptions& report,
                       const std::string& fileName, const FigureOptions& options)>;

// The last line of a failed batch run: AnalysisFailedText and the empty results file.
std::string AnalysisFailedLine(const AnalysisResult& result, const std::string& resultsFileName);

// The two figures: the CDFs with the race model's bounds, and the capacity coefficients.
enum class FigureKind { Cdf = 0, Capacity = 1 };

// Writes a group figure of a successful run, its title naming the data file and its numbers
// with the regional separator; FileError when the file cannot be written.
using FigureWriter =
    std::function<void(const AnalysisResult& result, const ReportOptions& report,
                       const std::string& fileName, FigureKind kind, const FigureOptions& options)>;

// With "-table" the data file is a trial table: its three data lines per subject take the
// place of the file's lines and its labels name the subjects in the report; a warning names
// subjects with few trials, notes say when a first line was skipped and when the RTs look
// like seconds, and "-savedata" and "-summary" are written after the results file. A failed
// analysis ends with AnalysisFailedLine.
// Errors that reach the default error report (a trial table that cannot be imported, output files
// that clash with the data file or each other, a figure of unknown type, file errors, a percentile
// count that is not an integer) propagate as exceptions and the remaining steps are skipped. After
// a successful analysis and with "-plot", the figure is written once the results are saved. The
// result of a successful analysis; nothing after a failed one.
std::optional<AnalysisResult> RunFromCommandLine(const CommandLineState& cl,
                                                 const Regional& regional, BatchHost& host,
                                                 const FigureWriter& writeFigure = {});

}  // namespace quellon
