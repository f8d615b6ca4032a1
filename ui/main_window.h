// The main window: the data lines on the left, the result lines on the right, the settings
// edits, the buttons and the menu. It is also the analysis host of interactive use and of
// a batch run with a screen.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/text_buffer.h"
#include "quellon/analysis.h"
#include "quellon/html_report.h"
#include "ui/dialogs.h"
#include "ui/plan_window.h"
#include "ui/recent_files.h"
#include "ui/up_down.h"

namespace quellon {

class WelcomeWindow;
class DataFormatWindow;
class CommandLineWindow;
class ResultsExplanationWindow;
class PercentilesErrorWindow;
class PlotWindow;
class ImportSummaryWindow;

class MainWindow : public QMainWindow, public BatchHost {
 public:
  struct InfoWindows {
    WelcomeWindow* Welcome = nullptr;
    DataFormatWindow* DataFormat = nullptr;
    CommandLineWindow* CommandLine = nullptr;
    ResultsExplanationWindow* ResultsExplanation = nullptr;
    PercentilesErrorWindow* PercentilesError = nullptr;
    PlotWindow* Plot = nullptr;
    ImportSummaryWindow* ImportSummary = nullptr;
  };

  // endProcess ends the process at once with the exit code.
  MainWindow(const Regional& regional, CommandLineState& commandLine, Dialogs& dialogs,
             std::function<void(int)> endProcess);
  void SetInfoWindows(const InfoWindows& windows) { windows_ = windows; }
  // Shows the window centred on its screen.
  void ShowCentred();
  // The file the data shown came from (empty for none); the report and printouts name it.
  const std::string& DataFileName() const { return dataFileName_; }
  void SetDataFileName(std::string name) { dataFileName_ = std::move(name); }
  // The last successful analysis; nothing after a failed one.
  const std::optional<AnalysisResult>& LastAnalysis() const { return lastAnalysis_; }

  // Controls, in tab order, then the labels and the menu.
  QPushButton* ButtonQuit;
  QPlainTextEdit* ResultsBox;
  QPushButton* ButtonSaveResults;
  QPushButton* ButtonPrint;
  QPlainTextEdit* DataBox;
  QPushButton* ButtonLoadData;
  QPushButton* ButtonAnalyze;
  QLineEdit* PercentilesEdit;
  UpDown* PercentilesUpDown;
  QPushButton* ButtonSaveData;
  QPushButton* ButtonClearData;
  QLineEdit* SoaXEdit;
  QLineEdit* SoaYEdit;
  QLabel* LabelData;
  QLabel* LabelResults;
  QLabel* LabelNPercentiles;
  QLabel* LabelSOA1;
  QLabel* LabelSOA2;
  QMenuBar* MenuBar;
  QAction* FileOpenData;
  QAction* FileImportTable;
  QAction* FileImportFolder;
  QMenu* RecentDataFiles;
  QAction* FileSaveData;
  QAction* FileSaveResults;
  QAction* FilePrintResults;
  QAction* FileExit;
  QAction* Analyze;
  QAction* Plot;
  QAction* PermutationTest;
  QAction* PlanStudyItem;
  QAction* GriceBoundItem;      // checkable: the Grice bound's section in the next reports
  QAction* CapacityTestItem;    // checkable: the capacity test's section and figure
  QAction* VerticalTestItem;    // checkable: the vertical test's section and figure
  QAction* SingleTestItem;      // checkable: each participant's own test
  QAction* AreaTestItem;        // checkable: the violation area and its group test
  QAction* CalibratedTestItem;  // checkable: the maximum-t test on bias-corrected bounds
  QAction* FileExportCsv;
  QAction* FileExportReport;
  QAction* HelpDataFileFormat;
  QAction* HelpExplanationOfResults;
  QAction* HelpCommandLine;
  QAction* HelpGeneralDescription;

  // The client area's first size; the window may grow from it, not shrink below it.
  static constexpr int BaseClientWidth = 804;
  static constexpr int BaseClientHeight = 481;

  // Handlers of the buttons, the menu items and the paint event. Qt passes the sender
  // through QObject::sender(); none of them needs it.
  void onOpenData();
  // Opens a trial table, asks for its import settings and fills the data box with its
  // three data lines per subject; the import summary is shown.
  void onImportTable();
  void onImportFolder();
  // Opens a data file (or imports a trial table) by name, as the recent files list and a
  // drop on the window do, asking first before existing data is replaced.
  void OpenDataFile(const QString& name, bool table);
  // Opens a file as a drop does: a .csv or .tsv file as a trial table, others as data.
  void OpenFileNamed(const QString& name);
  void FillRecentMenu();
  void onSaveData();
  void onSaveResults();
  void onPrintResults();
  void onExit();
  void onAnalyze();
  void onClearData();
  void onDataFileFormat();
  void onExplanationOfResults();
  void onRunningFromCommandLine();
  void onGeneralDescription();
  void onPlot();
  // Asks for the permutation test's settings and runs the analysis with the test.
  void onPermutationTest();
  void onPlanStudy();
  // The imported table's comparison (its import settings name a group or contrast column).
  void RunComparison(const Settings& settings);
  // Saves the last successful analysis as CSV.
  void onExportCsv();
  void onExportReport();
  void onPaint();
  // The batch run the first paint starts: returns the exit code the process ends with.
  int RunBatch();

  // The analysis host.
  int DataLineCount() const override;
  std::string DataLine(int index) const override;
  std::string NPctilesText() const override;
  std::string SOA1Text() const override;
  std::string SOA2Text() const override;
  void ClearResults() override;
  void AppendResult(std::string_view line) override;
  void ResultsCaretToStart() override;
  void ShowMessage(std::string_view text) override;
  bool AskWarning(std::string_view text) override;
  void ShowPercentilesError() override;
  [[noreturn]] void EndProcess(int exitCode) override;
  // Runs an analysis or a plan on a worker thread; a long one shows its progress with Cancel.
  void ExecuteWork(const std::function<void(const Settings&)>& work,
                   const Settings& settings) override;
  void ExecutePlanWork(const std::function<void(const Settings&)>& work,
                       const Settings& settings) override;
  PlanWindow* PlanFigureWindow() const { return planWindow_; }
  // What the progress window's Cancel does.
  void CancelLongComputation();
  void LoadDataFile(const std::string& fileName) override;
  void SetDataText(std::string_view text) override;
  bool ShowsData() const override { return true; }
  void SetNPctilesText(const std::string& text) override;
  void SaveResultsFile(const std::string& fileName) override;
  void WritePlanFigure(const PlanResult& plan, const PlanReportOptions& report,
                       const std::string& fileName, const FigureOptions& options) override;
  void WriteComparisonFigure(const Comparison& comparison, const ReportOptions& report,
                             const std::string& fileName, const FigureOptions& options) override;

  // The file name the save dialog starts with; kept between uses as the dialog keeps it.
  const QString& SaveDialogFileName() const { return saveDialogName_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Files dragged onto the window or its boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a command; an error it does not handle goes to the default error report.
  void Guarded(const std::function<void()>& command);
  const TextBuffer& DataCache() const;
  // One analysis, with the permutation test when settings are given.
  void RunAnalysis(const PermutationSettings* permutation);
  // After the question whether to replace data, the name chosen in the open dialog.
  std::optional<QString> AskDataFileName(QString& rememberedName, const FileDialogKind& kind);
  void LoadDataNamed(const QString& name);
  // Empties the results box, and the reason of a failed analysis it showed.
  void ClearResultsBox();
  void ImportTableNamed(const QString& name);
  // Imports a table of several files (files chosen together, or a folder's table files).
  void ImportTables(const QStringList& names);
  void OpenRecent(const RecentFile& file);
  RecentFiles& Recent();
  // The caption, with the data file's name after it.
  void UpdateCaption();
  // Scrolls the results box so the line starting with `text` is in view.
  void ScrollResultsTo(const QString& text);

  std::optional<RecentFiles> recent_;
  std::atomic<bool> cancelRequested_ = false;
  bool explanationShown_ = false;  // the percentile explanation opened during this analysis

  Regional regional_;
  std::string dataFileName_;  // the data shown came from it; empty for none
  CommandLineState& commandLine_;
  Dialogs& dialogs_;
  std::function<void(int)> endProcess_;
  InfoWindows windows_;
  QString openDialogName_;
  QString saveDialogName_;
  QString saveDialogDefaultExt_;
  mutable TextBuffer dataCache_;
  mutable bool dataCacheValid_ = false;
  TextBuffer reportLines_;  // the report being written, shown when complete
  bool batchStarted_ = false;
  PermutationSettings permutationSettings_;
  PlanDialogChoice planChoice_;       // the plan dialog's last choice
  PlanWindow* planWindow_ = nullptr;  // made when the first plan is shown
  QString progressText_ = QStringLiteral("Testing...");
  std::optional<AnalysisResult> lastAnalysis_;  // what Export CSV and the plot show
  // The report for a paper of the last analysis, plan or comparison (Export report...);
  // empty for none.
  std::string lastHtml_;
  QString htmlName_;
  // The data's files as they were read (their hashes for the report), the box's text then,
  // and the imported table's import.
  std::vector<HtmlDataFile> dataFiles_;
  QString loadedText_;
  std::optional<TrialImport> reportTable_;
  // What the report says besides the result, for the data as they are now; `study` holds
  // the box's data lines when no table was imported.
  HtmlReportContext ReportContext(Study& study, const Choices& choices) const;
  QString csvName_;
  QString importDialogName_;
  std::optional<ImportSettings> importSettings_;  // the import dialog's last settings
  std::vector<std::string> subjectLabels_;        // of the imported table; empty otherwise
  std::optional<Study> importedStudy_;
  // A table imported for a comparison: its files and its import, which the comparison reads
  // again (each level's trials).
  std::optional<TableSource> importedSource_;
  std::optional<TrialImport> importedTable_;  // of the imported table
  QString importedText_;                      // the data lines it filled the box with
  QProgressDialog* progress_ = nullptr;
};

}  // namespace quellon
