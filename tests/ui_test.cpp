// The windows driven through their handlers, with scripted dialogs, under the offscreen
// platform.
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "quellon/version.h"
#include "ui/command_line_window.h"
#include "ui/data_format_window.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/percentiles_error_window.h"
#include "ui/results_explanation_window.h"
#include "ui/welcome_window.h"
#include "window_fixture.h"

namespace quellon {
namespace {}  // namespace

// Drives the program's windows by calling their handlers directly, then checks the text boxes, the
// remembered data file name, the files on disk and the log of dialogs shown. Each slot builds its
// own Program, so no window or dialog state passes from one test to the next. Inside a test the
// order matters: answers and file names are scripted before the handler that asks for them, and
// p.dialogs.shown keeps growing until it is cleared. Ending the program shows up as a thrown Ended
// or, with endThrows off, as an exit code in p.endedWith.
class UiTest : public QObject {
  Q_OBJECT

 private slots:
  void loadAsksBeforeReplacingMoreThanOneLine();
  void cancelledDialogsChangeNothing();
  void saveDataRulesAndOverwriteQuestion();
  void saveResultsDefaultExtensionAndDialogMemory();
  void dataFileNameInReportHeader();
  void analyzeWithBadSettingsReportsAndStaysUsable();
  void percentileWarningYesOpensExplanationOnce();
  void helpWindowsShownOnceAndRaised();
  void printQuitAndClear();
  void fatalErrorEndsTheProcess();
  void rejectedCommandLineShowsHelpAtFirstPaintOnce();
  void batchThroughTheWindowWritesTheHeadlessFile();
  void batchErrorEndsWithCodeTwo();
  void permutationTestAndCsvExport();
  void windowLayout();
  void upDownSteps();
};

// The question depends on the number of lines in the data box: one line is replaced silently, two
// lines need a Yes. Every block starts a fresh Program, so the exact comparisons of the dialog log
// begin from an empty one.
void UiTest::loadAsksBeforeReplacingMoreThanOneLine() {
  QTemporaryDir dir;
  const QString file = dir.filePath("data.txt");
  Write(file, "1 2 3\n4 5 6\n");
  {
    Program p;
    p.main->DataBox->setPlainText("only one line");
    p.main->ResultsBox->setPlainText("old results");
    p.dialogs.openNames = {file};
    p.main->onOpenData();
    QCOMPARE(p.dialogs.shown, QStringList());  // no question with one line
    QCOMPARE(p.Data(), QString("1 2 3\n4 5 6\n"));
    // Loading also empties the results box, so a report never stands beside data it was not
    // computed from.
    QCOMPARE(p.Results(), QString());
    QCOMPARE(QString::fromStdString(p.main->DataFileName()), file);
  }
  {
    Program p;
    p.main->DataBox->setPlainText("line 1\nline 2");
    p.dialogs.confirmAnswers = {false};
    p.dialogs.openNames = {file};
    p.main->onOpenData();
    QCOMPARE(p.dialogs.shown, QStringList{"confirm: Replace existing data now?"});
    QCOMPARE(p.Data(), QString("line 1\nline 2"));
    // Only the answer is scripted again. The No ended the first call before the open dialog, so
    // the file name given above still serves this one.
    p.dialogs.confirmAnswers = {true};
    p.main->onOpenData();
    QCOMPARE(p.Data(), QString("1 2 3\n4 5 6\n"));
  }
  {
    // A file that cannot be read: the error report, and nothing changes.
    Program p;
    // A single line, so no replacement question comes first and the error is the only entry in the
    // log.
    p.main->DataBox->setPlainText("kept");
    p.dialogs.openNames = {dir.filePath("missing.txt")};
    p.main->onOpenData();
    QCOMPARE(p.dialogs.shown,
             QStringList{"error: Unable to open file \"" + dir.filePath("missing.txt") + "\""});
    QCOMPARE(p.Data(), QString("kept"));
    QVERIFY(p.main->DataFileName().empty());
  }
}

// With no file names scripted, the open and save dialogs come back as cancelled. Two lines of data
// make the replacement question appear, and its Yes alone must not empty the boxes: only a file
// that is actually read may do that.
void UiTest::cancelledDialogsChangeNothing() {
  Program p;
  p.main->DataBox->setPlainText("a\nb");
  p.main->ResultsBox->setPlainText("r1\nr2");
  p.dialogs.confirmAnswers = {true};
  p.main->onOpenData();  // open dialog cancelled
  p.main->onSaveData();  // save dialog cancelled
  p.main->onSaveResults();
  QCOMPARE(p.Data(), QString("a\nb"));
  QCOMPARE(p.Results(), QString("r1\nr2"));
  QVERIFY(p.main->DataFileName().empty());
}

// Covers when there is enough data to save, then the overwrite question with a No and a Yes, then
// a save that fails. The remembered data file name may change only with the save that succeeds.
void UiTest::saveDataRulesAndOverwriteQuestion() {
  QTemporaryDir dir;
  const QString file = dir.filePath("data.txt");
  struct Row {
    const char* text;
    bool saved;
  };
  // Neither the raw length nor the number of lines decides: "1\n" and "12" both have two
  // characters, but only "12" counts as data. A single character with a line break after it is
  // still nothing to save.
  const Row rows[] = {{"", false}, {"1", false}, {"1\n", false}, {"12", true}, {"1\n2", true}};
  for (const Row& row : rows) {
    Program p;
    p.main->DataBox->setPlainText(row.text);
    p.dialogs.saveNames = {file};
    p.main->onSaveData();
    // Looks for the message instead of comparing the whole log, because the row "12" writes the
    // file and the row "1\n2" then meets an existing one, which brings the overwrite question into
    // the log as well.
    QCOMPARE(p.dialogs.shown.contains("message: No data to save!"), !row.saved);
  }

  Program p;
  p.main->DataBox->setPlainText("1 2\n3 4\n");
  Write(file, "old");
  p.dialogs.saveNames = {file};
  p.dialogs.confirmAnswers = {false};
  p.main->onSaveData();
  QCOMPARE(p.dialogs.shown,
           QStringList{"confirm: Do you want to overwrite existing file data.txt?"});
  // A No leaves the bytes on disk as they were, and the name stays empty since nothing was saved.
  QCOMPARE(ReadAll(file), QByteArray("old"));
  QVERIFY(p.main->DataFileName().empty());

  p.dialogs.saveNames = {file};
  p.dialogs.confirmAnswers = {true};
  p.main->onSaveData();
  // The box holds plain \n, the file gets \r\n: "1 2\n3 4\n" is written as "1 2\r\n3 4\r\n".
  // Reading the raw bytes is what makes the difference visible.
  QCOMPARE(ReadAll(file), QByteArray("1 2\r\n3 4\r\n"));
  QCOMPARE(QString::fromStdString(p.main->DataFileName()), file);

  // A folder of the chosen name is no existing file: no question, and the save fails.
  p.dialogs.shown.clear();
  p.dialogs.saveNames = {dir.path()};
  p.main->onSaveData();
  // Exactly one entry, the error, which proves that no overwrite question came before it.
  QCOMPARE(p.dialogs.shown.size(), 1);
  QVERIFY(p.dialogs.shown[0].startsWith("error: Unable to create file"));
  QCOMPARE(QString::fromStdString(p.main->DataFileName()), file);
}

// The data and the results are saved through one dialog that keeps its suffix and last name, so
// the steps below build on each other and cannot be reordered.
void UiTest::saveResultsDefaultExtensionAndDialogMemory() {
  QTemporaryDir dir;
  Program p;
  // A results box with a single line counts as having no results, so this text is refused.
  p.main->ResultsBox->setPlainText("one line");
  p.main->onSaveResults();
  QCOMPARE(p.dialogs.shown, QStringList{"message: No results to save!"});

  p.main->DataBox->setPlainText(TwoSubjects);
  p.main->onAnalyze();
  p.dialogs.saveNames = {dir.filePath("report")};
  p.main->onSaveResults();
  QCOMPARE(p.dialogs.lastSaveSuffix, QString("Txt"));
  // The name was scripted without an extension and gets the suffix: "report" becomes "report.Txt".
  // The capital T matters wherever file names are case-sensitive.
  const QByteArray report = ReadAll(dir.filePath("report.Txt"));
  QVERIFY(report.startsWith("****** Overall results for 2 subjects: *****\r\n"));
  QVERIFY(report.endsWith("\r\n"));

  // The extension stays on the dialog: a later data save gets it too, and the dialog opens
  // with the last name.
  p.dialogs.saveNames = {dir.filePath("mydata")};
  p.main->onSaveData();
  QCOMPARE(p.dialogs.lastSaveInitial, dir.filePath("report.Txt"));
  QVERIFY(QFile::exists(dir.filePath("mydata.Txt")));

  // Saving results over the data file just saved replaces it with the report.
  p.dialogs.saveNames = {p.main->SaveDialogFileName()};
  p.dialogs.confirmAnswers = {true};
  p.main->onSaveResults();
  QCOMPARE(p.dialogs.shown.last(),
           QString("confirm: Do you want to overwrite existing file mydata.Txt?"));
  // Nothing has touched the results box since the first save, so both files must hold the same
  // bytes.
  QCOMPARE(ReadAll(dir.filePath("mydata.Txt")), report);
}

// The report opens with a "Data file: " line and a blank line only while a data file name is
// known. Opening sets the name, saving moves it to the new file, and clearing drops it, after
// which the report starts straight with its heading.
void UiTest::dataFileNameInReportHeader() {
  QTemporaryDir dir;
  const QString file = dir.filePath("session.txt");
  Write(file, TwoSubjects);
  Program p;
  p.dialogs.openNames = {file};
  p.main->onOpenData();
  p.main->onAnalyze();
  QVERIFY(p.Results().startsWith("Data file: "));
  QVERIFY(p.Results().contains("\n\n****** Overall results for 2 subjects"));

  p.dialogs.saveNames = {dir.filePath("saved.txt")};
  p.main->onSaveData();
  QCOMPARE(QString::fromStdString(p.main->DataFileName()), dir.filePath("saved.txt"));

  p.main->onClearData();
  QCOMPARE(p.Data(), QString());
  QCOMPARE(p.Results(), QString());
  QVERIFY(p.main->DataFileName().empty());
  p.main->DataBox->setPlainText(TwoSubjects);
  p.main->onAnalyze();
  QVERIFY(p.Results().startsWith("****** Overall results for 2 subjects"));
}

// Two settings are broken one after the other, then both are valid. Each failure must empty the
// results box, so that an old report is not taken for the new one, and must leave the window ready
// for another try.
void UiTest::analyzeWithBadSettingsReportsAndStaysUsable() {
  Program p;
  p.main->DataBox->setPlainText(TwoSubjects);
  p.main->ResultsBox->setPlainText("old");
  p.main->PercentilesEdit->setText("ten");
  p.main->onAnalyze();
  QCOMPARE(p.dialogs.shown, QStringList{"error: \"ten\" is an invalid integer"});
  QCOMPARE(p.Results(), QString());
  // The reason is placeholder text, which Qt draws only in an empty box and leaves out of the
  // box's text. That is why Results() is empty although the user sees an explanation.
  QCOMPARE(p.main->ResultsBox->placeholderText(),
           QString("The analysis failed: \"ten\" is an invalid integer."));

  p.main->PercentilesEdit->setText("10");
  p.main->SoaYEdit->setText("2.5.1");
  p.main->onAnalyze();
  QCOMPARE(p.dialogs.shown.last(), QString("error: \"2.5.1\" is an invalid float"));
  QCOMPARE(p.Results(), QString());

  p.main->SoaYEdit->setText("20");
  p.main->onAnalyze();
  QVERIFY(p.Results().startsWith("****** Overall results for 2 subjects"));
  QVERIFY(p.main->LastAnalysis().has_value());
  QCOMPARE(p.main->LastAnalysis()->soaY, 20.0);
  QCOMPARE(p.main->ResultsBox->placeholderText(), QString());  // no older reason stays
}

// Five percentiles put the lowest at 0.100, too low to estimate from the four X values of the
// first line. One analysis asks three warnings here, so three answers are scripted; the first Yes
// opens the explanation window and the second finds it open.
void UiTest::percentileWarningYesOpensExplanationOnce() {
  Program p;
  p.main->DataBox->setPlainText("300 310 320 330\n300 315 320\n250 260 270 280 290\n");
  p.main->PercentilesEdit->setText("5");
  p.dialogs.warningAnswers = {true, true, false};
  p.main->onAnalyze();
  QCOMPARE(p.dialogs.shown.size(), 3);
  QCOMPARE(p.dialogs.shown[0],
           QString("warning: Unable to estimate  0.100 percentile for observed distribution in "
                   "condition X with subject 1.  Would you like more explanation?"));
  QVERIFY(p.percentilesError->isVisible());
  QCOMPARE(p.Results(), QString());
  // The empty box says why, in the batch run's words.
  QCOMPARE(p.main->ResultsBox->placeholderText(),
           QString("The analysis failed: the 0.100 percentile of condition X of subject 1 cannot "
                   "be estimated from its 4 values; fewer percentiles (-pcts 1)."));
  // Pictures are taken only when the environment variable names a folder, which must exist because
  // saving an image creates none. In an ordinary run the window is not shown here and the wait is
  // skipped.
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    p.main->show();
    QTest::qWait(300);
    p.main->grab().save(QString::fromLocal8Bit(shots) + "/failed-analysis.png");
  }

  // A later Yes only brings the same window to the front.
  p.percentilesError->onOk();
  QVERIFY(!p.percentilesError->isVisible());
  p.dialogs.warningAnswers = {true};
  p.main->onAnalyze();
  QVERIFY(p.percentilesError->isVisible());
  QCOMPARE(QApplication::topLevelWidgets().count(QApplication::topLevelWidgets().first()), 1);
}

void UiTest::helpWindowsShownOnceAndRaised() {
  Program p;
  // Ties a menu handler to the window it must show and to that window's caption, so all four go
  // through the same steps. The window pointers are borrowed from p and valid only as long as it
  // lives.
  struct Row {
    void (MainWindow::*handler)();
    InfoWindow* window;
    const char* caption;
  };
  const Row rows[] = {
      {&MainWindow::onGeneralDescription, p.help.get(), "About Quellon"},
      {&MainWindow::onDataFileFormat, p.dataFormat.get(), "Data File Format"},
      {&MainWindow::onRunningFromCommandLine, p.commandlineWindow.get(),
       "Running from command line"},
      {&MainWindow::onExplanationOfResults, p.explanation.get(), "Explanation of results:"},
  };
  // Counted once the Program has built its windows. Hidden windows are in this list too, so an
  // equal count at the end means the handlers showed the existing windows and created no new ones.
  const int windowsBefore = QApplication::topLevelWidgets().size();
  for (const Row& row : rows) {
    QVERIFY(!row.window->isVisible());
    (p.main.get()->*row.handler)();
    QVERIFY(row.window->isVisible());
    QCOMPARE(row.window->windowTitle(), QString(row.caption));
    // Typed text survives hiding and showing again.
    row.window->TextBox()->appendPlainText("typed note");
    row.window->OkButton()->click();
    QVERIFY(!row.window->isVisible());
    (p.main.get()->*row.handler)();
    (p.main.get()->*row.handler)();
    // The handler has just run twice in a row: the second call met a window already on screen and
    // must neither hide it nor reset its text.
    QVERIFY(row.window->isVisible());
    QVERIFY(row.window->TextBox()->toPlainText().endsWith("typed note"));
  }
  QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
  // The version macro is a string literal joined to the text at compile time, so this check
  // follows the version header without an edit here.
  QCOMPARE(p.help->TitleLabel()->text(), QString("Quellon, Version " QUELLON_VERSION_STRING));
  QVERIFY(p.help->TextBox()->toPlainText().startsWith("This program tests the race model"));
  QVERIFY(p.explanation->TextBox()->toPlainText().contains("    1\t42.9005\n    2\t38.6129\n"));
}

void UiTest::printQuitAndClear() {
  Program p;
  p.main->onPrintResults();
  QCOMPARE(p.dialogs.shown, QStringList{"message: No results to print!"});
  p.dialogs.confirmAnswers = {false};
  p.main->onExit();
  QVERIFY(p.endedWith.empty());
  p.dialogs.confirmAnswers = {true};
  // Ended stands in for the end of the process, which would otherwise take the test run with it.
  // If the handler returns normally, the QFAIL after it reports that Yes had no effect.
  try {
    p.main->onExit();
    QFAIL("Yes ends the program");
  } catch (const Ended& e) {
    QCOMPARE(e.exitCode, 0);
  }
  QCOMPARE(p.dialogs.shown.last(), QString("confirm: Really quit the program now?"));
}

// Unlike a bad setting, which gives an error and leaves the window usable, a value such as 30000
// in the data ends the program with code 1 after a message.
void UiTest::fatalErrorEndsTheProcess() {
  Program p;
  p.main->DataBox->setPlainText("300 310\n300 30000\n250 260\n");
  try {
    p.main->onAnalyze();
    QFAIL("a value of 30000 ends the program");
  } catch (const Ended& e) {
    QCOMPARE(e.exitCode, 1);
  }
  QVERIFY(p.dialogs.shown.last().startsWith("message: Fatal Error: Halting"));
}

void UiTest::rejectedCommandLineShowsHelpAtFirstPaintOnce() {
  Program p;
  int messages = 0;
  // The scan leaves its outcome in p.commandLine, where the window finds it at its first paint.
  // The callback only counts, so the message does not reach the dialog log.
  ScanCommandLine({"?"}, Regional{}, p.commandLine, [&](std::string_view) { ++messages; });
  QCOMPARE(messages, 1);
  p.main->onPaint();
  QVERIFY(p.commandlineWindow->isVisible());
  p.commandlineWindow->onOk();
  // Paint events recur for as long as a window lives, so a second one must not reopen the help
  // that the user has closed.
  p.main->onPaint();
  QVERIFY(!p.commandlineWindow->isVisible());
}

// Runs one parameter list through the window and through RunHeadless and demands identical output
// files. The list draws the message about illegal parameters, yet the batch still runs and ends
// with code 0.
void UiTest::batchThroughTheWindowWritesTheHeadlessFile() {
  QTemporaryDir dir;
  Write(dir.filePath("data.txt"), TwoSubjects);
  const std::vector<std::string> params = {dir.filePath("data.txt").toStdString(),
                                           dir.filePath("window.txt").toStdString(),
                                           "-pcts",
                                           "5",
                                           "-soas",
                                           "0",
                                           "x",
                                           "-skipwarnings"};
  Program p;
  // The end may arrive from the event loop, and an exception must not travel through Qt's event
  // handling. It is therefore recorded in p.endedWith instead of thrown.
  p.endThrows = false;
  ScanCommandLine(params, Regional{}, p.commandLine,
                  [&](std::string_view t) { p.main->ShowMessage(t); });
  p.main->show();
  p.main->onPaint();
  QVERIFY(!p.main->isVisible());
  // QTRY_COMPARE keeps processing events until the code appears or its time runs out; a plain
  // QCOMPARE could look before the batch has ended.
  QTRY_COMPARE(p.endedWith, std::vector<int>{0});
  p.main->onPaint();  // a later paint starts nothing
  // Gives a second, wrongly started run time to report its end, which would show as another entry
  // in p.endedWith.
  QTest::qWait(20);
  QCOMPARE(p.endedWith, std::vector<int>{0});
  QCOMPARE(p.dialogs.shown, QStringList{"message: Illegal command line parameters!"});

  std::vector<std::string> headlessParams = params;
  // The second parameter is the output file, the one thing in which the two runs may differ.
  headlessParams[1] = dir.filePath("headless.txt").toStdString();
  // Takes both output streams of the headless run, which keeps them out of the test's own output;
  // a tmpfile is deleted when closed.
  std::FILE* sink = std::tmpfile();
  QCOMPARE(RunHeadless(headlessParams, Regional{}, sink, sink), 0);
  std::fclose(sink);
  const QByteArray expected = ReadAll(dir.filePath("headless.txt"));
  QVERIFY(expected.startsWith("****** Overall results for 2 subjects"));
  QCOMPARE(ReadAll(dir.filePath("window.txt")), expected);
}

// Calls RunBatch directly, so the exit code comes back as a value and nothing ends. An unreadable
// data file gives 2, as distinct from the 1 of a fatal error, and no results file is left behind.
void UiTest::batchErrorEndsWithCodeTwo() {
  QTemporaryDir dir;
  Program p;
  ScanCommandLine({dir.filePath("missing.txt").toStdString(), dir.filePath("r.txt").toStdString()},
                  Regional{}, p.commandLine, [](std::string_view) {});
  QCOMPARE(p.main->RunBatch(), 2);
  QCOMPARE(p.dialogs.shown.size(), 1);
  QVERIFY(p.dialogs.shown[0].startsWith("error: Unable to open file"));
  QVERIFY(!QFile::exists(dir.filePath("r.txt")));
}

void UiTest::permutationTestAndCsvExport() {
  QTemporaryDir dir;
  Program p;
  p.main->onExportCsv();
  QCOMPARE(p.dialogs.shown, QStringList{"message: No results to save!"});

  p.main->DataBox->setPlainText(TwoSubjects);
  p.main->PercentilesEdit->setText("4");
  p.dialogs.permutationAnswers = {std::nullopt};  // cancelled: no analysis
  p.main->onPermutationTest();
  QCOMPARE(p.Results(), QString());
  // The first dialog offers 10000 permutations, the default, as no test has run yet.
  QCOMPARE(p.dialogs.shown.last(), QString("permutation dialog: 10000"));

  // Two subjects have only 2^2 = 4 sign vectors, far fewer than the 5000 asked for, so all of them
  // are used and the report says "exact". The 0.3 and 1.0 are the percentile range it names.
  p.dialogs.permutationAnswers = {PermutationSettings{5000, 0.3, 1.0, 7}};
  p.main->onPermutationTest();
  QVERIFY(
      p.Results().contains("Permutation test of the largest t over percentiles 0.300 to 1.000:\n"
                           "4 sign permutations (exact)\n"));
  // The dialog opens with the settings last used; plain Analyze has no test section.
  p.main->onPermutationTest();
  QCOMPARE(p.dialogs.shown.last(), QString("permutation dialog: 5000"));
  p.main->onAnalyze();
  QVERIFY(!p.Results().contains("Permutation test"));

  p.dialogs.saveNames = {dir.filePath("table")};
  p.main->onExportCsv();
  const QByteArray csv = ReadAll(dir.filePath("table.csv"));
  QVERIFY(
      csv.startsWith("subject,pct,x,y,z,bound,t,p,significant,p_max,viol,label,grice,t_grice,"
                     "p_grice,capacity_z,capacity_p\r\nmean,0.125,"));
  // One header, 4 rows of means and 4 rows for each of the 2 subjects: 1 + 4 + 8 = 13 lines, each
  // ended by \r\n.
  QCOMPARE(csv.count("\r\n"), 1 + 4 + 2 * 4);

  // After a failed analysis (the results box is empty) there is nothing to export.
  p.main->PercentilesEdit->setText("x");
  p.main->onAnalyze();
  p.dialogs.saveNames = {dir.filePath("again.csv")};
  p.main->onExportCsv();
  QCOMPARE(p.dialogs.shown.last(), QString("message: No results to save!"));
  // ReadAll gives "<missing>" for a file that does not exist. A name was scripted, so an export
  // that went ahead would have created the file.
  QCOMPARE(ReadAll(dir.filePath("again.csv")), QByteArray("<missing>"));
}

void UiTest::windowLayout() {
  Program p;
  p.main->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(p.main.get()));
  QCOMPARE(p.main->windowTitle(), QString("Quellon: Program to Test the Race Model Inequality"));
  QCOMPARE(p.main->centralWidget()->size(), QSize(804, 481));
  QCOMPARE(p.main->centralWidget()->palette().color(QPalette::Window), QColor(0, 128, 128));
  QCOMPARE(p.main->ResultsBox->geometry(), QRect(312, 32, 484, 360));
  QCOMPARE(p.main->ButtonAnalyze->geometry(), QRect(322, 440, 82, 33));
  QCOMPARE(p.main->PercentilesEdit->text(), QString("10"));
  // QFontInfo describes the font actually in use, not the one requested. A proportional substitute
  // would put the columns out of line.
  QVERIFY(QFontInfo(p.main->DataBox->font()).fixedPitch());
  // Tab order as listed, from Quit to the second SOA edit.
  QWidget* expected[] = {
      p.main->ButtonQuit,      p.main->ResultsBox,      p.main->ButtonSaveResults,
      p.main->ButtonPrint,     p.main->DataBox,         p.main->ButtonLoadData,
      p.main->ButtonAnalyze,   p.main->PercentilesEdit, p.main->ButtonSaveData,
      p.main->ButtonClearData, p.main->SoaXEdit,        p.main->SoaYEdit};
  p.main->activateWindow();
  // Keyboard focus exists only in an active window; without this wait focusWidget() could be null
  // in the loop below.
  QVERIFY(QTest::qWaitForWindowActive(p.main.get()));
  expected[0]->setFocus();
  // Checks a widget, then presses Tab: 11 presses for 12 widgets, the last being checked after the
  // loop. The text boxes must pass Tab on instead of inserting a tab character, or the walk stops
  // there.
  for (size_t i = 0; i + 1 < std::size(expected); ++i) {
    QCOMPARE(QApplication::focusWidget(), expected[i]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(QApplication::focusWidget(), expected[std::size(expected) - 1]);
  QCOMPARE(p.help->size(), QSize(629, 420));
  QCOMPARE(p.percentilesError->pos(), QPoint(192, 132));

  // The overall table, Pct to t with its marks, shows whole without scrolling.
  p.main->LoadDataFile(QUELLON_SOURCE_DIR "/examples/study.txt");
  p.main->onAnalyze();
  QPlainTextEdit* box = p.main->ResultsBox;
  QVERIFY(p.Results().contains("!!"));
  QCOMPARE(box->horizontalScrollBar()->value(), 0);
  // The width left for text: the viewport already excludes the frame and scroll bars, and the
  // document keeps its margin on both the left and the right.
  const int room = box->viewport()->width() - 2 * int(box->document()->documentMargin());
  const QStringList lines = p.Results().split('\n');
  int tableLines = 0;
  for (const QString& line : lines) {
    // A blank line ends the table only after some line has been counted, so the tables further
    // down are not measured. Lines starting with "****" are headings and do not count.
    if (line.isEmpty() && tableLines > 0) break;
    if (line.startsWith("****")) continue;
    ++tableLines;
    QVERIFY2(box->fontMetrics().horizontalAdvance(line) <= room, qPrintable(line));
  }
  // Guards the loop itself: with an empty report or an early stop, every width check would pass
  // without having measured the table.
  QCOMPARE(tableLines, 12);
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty())
    p.main->grab().save(QString::fromLocal8Bit(shots) + "/first-size.png");
}

// The steps start from the text now in the edit, not from a separate counter, so setting the text
// is enough to reach the limits 0 and 100. At a limit a further step leaves the value as it is,
// and the Up and Down keys in the edit act like the buttons.
void UiTest::upDownSteps() {
  Program p;
  p.main->PercentilesUpDown->Step(+1);
  QCOMPARE(p.main->PercentilesEdit->text(), QString("11"));
  p.main->PercentilesEdit->setText("100");
  p.main->PercentilesUpDown->Step(+1);
  QCOMPARE(p.main->PercentilesEdit->text(), QString("100"));
  p.main->PercentilesEdit->setText("0");
  QTest::keyClick(p.main->PercentilesEdit, Qt::Key_Down);
  QCOMPARE(p.main->PercentilesEdit->text(), QString("0"));
  QTest::keyClick(p.main->PercentilesEdit, Qt::Key_Up);
  QCOMPARE(p.main->PercentilesEdit->text(), QString("1"));
}

}  // namespace quellon

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration. The .moc include after it is needed because a class with Q_OBJECT is defined in a
// .cpp file.
QTEST_MAIN(quellon::UiTest)
#include "ui_test.moc"
