// Importing a trial table in the window: the menu command with scripted dialogs, the import
// dialog itself, the summary window and the labels in the plot and the CSV table.
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/headless_run.h"
#include "app/text_file.h"
#include "quellon/table_files.h"
#include "ui/import_summary_window.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"
#include "ui/trial_import_dialog.h"
#include "window_fixture.h"

namespace quellon {
namespace {

// Two subjects (the program's two-subject example), rows mixed, with an error trial, a catch
// trial and an omission each.
const char* const Table =
    "participant,condition,rt,correct\n"
    "P01,X,244,1\nP01,Y,245,1\nP01,XY,234,1\nP01,X,249,1\nP01,Y,246,1\nP01,XY,238,1\n"
    "P01,X,999,0\nP01,catch,,1\nP01,Y,NA,1\n"
    "P02,X,244,1\nP02,Y,245,1\nP02,XY,234,1\nP02,X,249,1\nP02,Y,246,1\nP02,XY,238,1\n";

// The bytes of a file of the examples folder.
std::string ExampleBytes(const char* name) {
  QFile file(QStringLiteral(QUELLON_SOURCE_DIR "/examples/") + name);
  file.open(QIODevice::ReadOnly);
  return file.readAll().toStdString();
}

ImportSettings KeepCorrect() {
  ImportSettings s;
  s.subjectColumn = "participant";
  s.conditionColumn = "condition";
  s.rtColumn = "rt";
  s.keep = {{"correct", "1"}};
  return s;
}

}  // namespace

class TrialImportUiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QSettings(QStringLiteral("Quellon"), QStringLiteral("Quellon")).clear(); }
  void importFillsTheDataAndShowsTheSummary();
  void errorsAndCancelChangeNothing();
  void settingsAreRememberedBetweenRuns();
  void dialogGuessesAndCounts();
  void dialogReadsTablesAsProgramsWriteThem();
  void verticalTestSeesOmissionsAndCatchTrialsOfTheTable();
  void folderOfFilesImportsAsOneTable();
  void sheetSoaColumnAndJoinedColumnsAreChosenInTheDialog();
  void columnsNamedForFilesWithoutHeader();
  void comparisonsChosenInTheDialog();
};

void TrialImportUiTest::importFillsTheDataAndShowsTheSummary() {
  QTemporaryDir dir;
  const QString table = dir.filePath("trials.csv");
  Write(table, Table);
  Program p;
  p.dialogs.openNames = {table};
  p.dialogs.importAnswers = {KeepCorrect()};
  p.main->onImportTable();
  QCOMPARE(p.dialogs.shown,
           QStringList({"import dialog: trials.csv",
                        "message: 2 subjects have fewer than 20 trials in a condition: percentile "
                        "estimates are biased with few trials."}));
  QCOMPARE(p.main->DataBox->toPlainText(),
           QString("244 249\n245 246\n234 238\n244 249\n245 246\n234 238\n"));
  QCOMPARE(QString::fromStdString(p.main->DataFileName()), table);

  // The summary: a row per subject with its label, and the total.
  QVERIFY(p.summary->isVisible());
  QCOMPARE(p.summary->Table->rowCount(), 3);
  QCOMPARE(p.summary->Table->item(0, 1)->text(), QString("P01"));
  QCOMPARE(p.summary->Table->item(0, 2)->text(), QString("2"));  // X kept
  QCOMPARE(p.summary->Table->item(0, 5)->text(), QString("1"));  // omitted
  QCOMPARE(p.summary->Table->item(0, 7)->text(), QString("1"));  // filtered
  QCOMPARE(p.summary->Table->item(2, 0)->text(), QString("total"));
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    QTest::qWait(200);
    p.summary->grab().save(QString::fromLocal8Bit(shots) + "/import-summary.png");
  }
  p.dialogs.saveNames = {dir.filePath("summary")};
  p.summary->onSave();
  QCOMPARE(ReadAll(dir.filePath("summary.csv")),
           QByteArray("subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions,"
                      "repeated_headers,skipped_lines,encoding\r\n"
                      "1,P01,2,2,2,1,0,1,1,,,\r\n2,P02,2,2,2,0,0,0,0,,,\r\n"
                      "total,,4,4,4,1,0,1,1,0,0,UTF-8\r\n"));
  QVERIFY(p.summary->Title->text().contains("Read as UTF-8."));

  // The analysis knows the subjects' labels: in the plot's chooser and the CSV table.
  p.main->PercentilesEdit->setText("2");
  p.main->onAnalyze();
  QVERIFY(p.main->ResultsBox->toPlainText().contains("Overall results for 2 subjects"));
  QVERIFY(p.main->ResultsBox->toPlainText().contains("Results for Subject 2 (P02): ***"));
  QCOMPARE(p.plot->ComboSubject->itemText(2), QString("Subject 2 (P02)"));
  p.dialogs.saveNames = {dir.filePath("results.csv")};
  p.main->onExportCsv();
  QVERIFY(ReadAll(dir.filePath("results.csv")).contains(",P02,,,,,\r\n"));

  // Data of three lines per subject has no labels.
  p.main->onClearData();
  p.main->DataBox->setPlainText("244 249\n245 246\n234 238\n244 249\n245 246\n234 238\n");
  p.main->onAnalyze();
  QCOMPARE(p.plot->ComboSubject->itemText(2), QString("Subject 2"));
}

void TrialImportUiTest::folderOfFilesImportsAsOneTable() {
  // Presentation's logs in a folder, with a file of another kind beside them.
  QTemporaryDir dir;
  const QString examples = QStringLiteral(QUELLON_SOURCE_DIR "/examples/presentation/");
  for (const char* name : {"vp07.log", "vp08.log", "vp09.log"})
    QFile::copy(examples + name, dir.filePath(QString("vp0%1.txt").arg(name[3])));
  Write(dir.filePath("notes.md"), "x");
  ImportSettings logs;
  logs.subjectColumn = "@file";
  logs.conditionColumn = "Code";
  logs.rtColumn = "RT";
  logs.rtUnit = RtUnit::TenthsOfMilliseconds;
  logs.conditionValues = {"V_l|V_r", "A_l|A_r", "AV_l|AV_r"};

  // The dialog shows the first file from its header row, found by the remembered columns,
  // offers the file's name as the subject, and counts all files.
  const TableSource source = ReadTableSource(
      {dir.path().toStdString()}, [](const std::string& path) { return ReadDataFileBytes(path); },
      ListTableFiles(dir.path().toStdString()).value());
  TrialImportDialog dialog(nullptr, "logs", source, logs, Regional{});
  QVERIFY2(dialog.Source->text().contains("logs (3 files; the first, vp07.txt; 1 other file(s) "
                                          "passed over)"),
           qPrintable(dialog.Source->text()));
  QVERIFY2(dialog.Source->text().contains("147 line(s) before the header skipped"),
           qPrintable(dialog.Source->text()));
  QCOMPARE(dialog.SubjectColumn->currentText(), QString("@file"));
  QCOMPARE(dialog.RtColumn->currentText(), QString("RT"));
  // The remembered value lists and unit stay, as the numbers cannot tell tenths of a ms.
  QCOMPARE(dialog.ConditionValues[0]->currentText(), QString("V_l|V_r"));
  QCOMPARE(dialog.Unit->currentText(), QString("0.1 ms"));
  QVERIFY2(dialog.CountsText().startsWith("3 subjects. Trials kept: X 71, Y 68, XY 71. Not used: "
                                          "6 omissions"),
           qPrintable(dialog.CountsText()));
  QVERIFY(dialog.Importable());
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    dialog.show();
    QTest::qWait(200);
    dialog.grab().save(QString::fromLocal8Bit(shots) + "/import-folder.png");
  }

  // Without remembered columns the header row is the first with a column that looks like RTs.
  TrialImportDialog fresh(nullptr, "vp07.txt",
                          TableSource::OneFile("vp07.txt", source.contents.front()),
                          ImportSettings{}, Regional{});
  QCOMPARE(fresh.RtColumn->currentText(), QString("RT"));
  QVERIFY(fresh.Source->text().contains("147 line(s) before the header skipped"));

  // Through the window: File > Import folder of trial tables.
  Program p;
  p.dialogs.openNames = {dir.path()};
  p.dialogs.importAnswers = {logs};
  p.main->onImportFolder();
  QCOMPARE(p.dialogs.shown.front(), "import dialog: " + QFileInfo(dir.path()).fileName());
  QCOMPARE(p.main->DataBox->toPlainText().count('\n'), 9);
  QCOMPARE(QString::fromStdString(p.main->DataFileName()), dir.path());
  p.main->PercentilesEdit->setText("4");
  p.main->onAnalyze();
  QVERIFY(p.main->ResultsBox->toPlainText().contains("Results for Subject 3 (vp09): ***"));
}

void TrialImportUiTest::errorsAndCancelChangeNothing() {
  QTemporaryDir dir;
  const QString table = dir.filePath("bad.csv");
  Write(table, QByteArray(Table) + "P02,XY,fast,1\n");
  Program p;
  p.main->DataBox->setPlainText("1 2\n3 4\n5 6\n");
  p.dialogs.confirmAnswers = {true, true};
  p.dialogs.openNames = {table, table};
  p.dialogs.importAnswers = {std::nullopt, KeepCorrect()};
  p.main->onImportTable();  // cancelled in the import dialog
  p.main->onImportTable();  // an RT that is not a number
  QCOMPARE(p.dialogs.shown.last(),
           QString("error: Row 17, column \"rt\": \"fast\" is not a number."));
  QCOMPARE(p.main->DataBox->toPlainText(), QString("1 2\n3 4\n5 6\n"));
  QVERIFY(!p.summary->isVisible());
}

void TrialImportUiTest::settingsAreRememberedBetweenRuns() {
  QTemporaryDir dir;
  const QString table = dir.filePath("trials.csv");
  Write(table, Table);
  ImportSettings chosen = KeepCorrect();
  chosen.drop = {{"condition", "catch"}};
  chosen.rangeGiven = true;
  chosen.rtMin = 100;
  chosen.rtMax = 2500.5;
  {
    Program p;
    p.dialogs.openNames = {table, table};
    p.dialogs.importAnswers = {chosen, std::nullopt};
    p.main->onImportTable();
    p.dialogs.confirmAnswers = {true};
    p.main->onImportTable();
    QCOMPARE(p.dialogs.importInitial.back().rtMax, 2500.5);  // within the run
  }
  Program later;  // a new run reads them back
  later.dialogs.openNames = {table};
  later.main->onImportTable();
  QCOMPARE(later.dialogs.importInitial.size(), size_t{1});
  const ImportSettings& s = later.dialogs.importInitial[0];
  QCOMPARE(s.rtColumn, std::string("rt"));
  QCOMPARE(s.keep.size(), size_t{1});
  QCOMPARE(s.keep[0].column, std::string("correct"));
  QCOMPARE(s.drop[0].value, std::string("catch"));
  QVERIFY(s.rangeGiven);
  QCOMPARE(s.rtMax, 2500.5);
}

void TrialImportUiTest::dialogGuessesAndCounts() {
  QFile file(QStringLiteral(QUELLON_SOURCE_DIR "/tests/tables/psychopy.csv"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TrialImportDialog dialog(nullptr, "psychopy.csv",
                           TableSource::OneFile("psychopy.csv", bytes.toStdString()),
                           ImportSettings{}, Regional{});
  QCOMPARE(dialog.SubjectColumn->currentText(), QString("participant"));
  QCOMPARE(dialog.ConditionColumn->currentText(), QString("condition"));
  QCOMPARE(dialog.RtColumn->currentText(), QString("key_resp.rt"));
  QCOMPARE(dialog.Unit->currentText(), QString("s"));  // the median RT is below 10
  QCOMPARE(dialog.Preview->rowCount(), 20);
  QCOMPARE(dialog.ConditionValues[0]->count(), 4);  // A, AV, V, catch in the order found

  dialog.ConditionValues[0]->setCurrentText("A");
  dialog.ConditionValues[1]->setCurrentText("V");
  dialog.ConditionValues[2]->setCurrentText("AV");
  dialog.AddFilterRow(true, "key_resp.corr", "1");
  dialog.Filters->item(0, 2)->setText("1");
  QVERIFY(dialog.Importable());
  QVERIFY(dialog.OkButton->isEnabled());
  QVERIFY2(dialog.CountsText().startsWith("4 subjects. Trials kept: X 103, Y 100, XY 101."),
           qPrintable(dialog.CountsText()));
  const ImportSettings s = dialog.Settings();
  QCOMPARE(s.keep.size(), size_t{1});
  QVERIFY(s.rtUnit == RtUnit::Seconds);

  // Settings the table cannot be imported with: the reason, and no OK.
  dialog.RtColumn->setCurrentText("date");
  QVERIFY(!dialog.OkButton->isEnabled());
  QVERIFY2(dialog.CountsText().contains("is not a number."), qPrintable(dialog.CountsText()));

  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    dialog.RtColumn->setCurrentText("key_resp.rt");
    dialog.show();
    QTest::qWait(200);
    dialog.grab().save(QString::fromLocal8Bit(shots) + "/import-dialog.png");
  }
}

void TrialImportUiTest::dialogReadsTablesAsProgramsWriteThem() {
  // PsychoPy: the unnamed column after the last comma is neither offered nor guessed, and the
  // RT lists are seconds.
  TrialImportDialog psychopy(nullptr, "psychopy.csv",
                             TableSource::OneFile("psychopy.csv", ExampleBytes("psychopy.csv")),
                             ImportSettings{}, Regional{});
  QVERIFY(psychopy.RtColumn->findText(QString()) < 0);
  QCOMPARE(psychopy.RtColumn->currentText(), QString("key_resp.rt"));
  QCOMPARE(psychopy.Unit->currentText(), QString("s"));
  QVERIFY2(psychopy.CountsText().contains("3 repeated header row(s) skipped."),
           qPrintable(psychopy.CountsText()));
  // A new filter removes nothing until it has a value.
  const QString before = psychopy.CountsText();
  psychopy.AddFilter->click();
  QCOMPARE(psychopy.Filters->rowCount(), 1);
  QCOMPARE(psychopy.CountsText(), before);
  QVERIFY(psychopy.Settings().keep.empty());

  // E-DataAid: the path line is skipped, and the preview numbers rows as the messages do.
  TrialImportDialog eprime(nullptr, "eprime.txt",
                           TableSource::OneFile("eprime.txt", ExampleBytes("eprime.txt")),
                           ImportSettings{}, Regional{});
  QVERIFY2(eprime.Source->text().contains("UTF-16 LE; 1 line(s) before the header skipped"),
           qPrintable(eprime.Source->text()));
  QCOMPARE(eprime.Preview->verticalHeaderItem(0)->text(), QString("3"));
  QCOMPARE(eprime.SubjectColumn->currentText(), QString("Subject"));
  eprime.SkipRows->setValue(0);  // the path line is now the header
  QCOMPARE(eprime.Preview->verticalHeaderItem(0)->text(), QString("2"));
  QVERIFY(!eprime.Importable());
  eprime.SkipRows->setValue(GuessSkipRows);
  QCOMPARE(eprime.SubjectColumn->currentText(), QString("Subject"));

  // Excel's Windows-1252: the encoding is named, the umlauts offered as condition values,
  // the decimal commas read.
  ImportSettings german;
  german.conditionValues = {"sehen", "h\xC3\xB6ren", "beide"};
  TrialImportDialog versuch(nullptr, "versuch.csv",
                            TableSource::OneFile("versuch.csv", ExampleBytes("versuch.csv")),
                            german, Regional{});
  QVERIFY(versuch.Source->text().contains("Windows-1252"));
  QCOMPARE(versuch.ConditionValues[1]->currentText(), QString::fromUtf8("h\xC3\xB6ren"));
  QCOMPARE(versuch.Decimal->currentText(), QString("guess"));
  QVERIFY2(versuch.Importable(), qPrintable(versuch.CountsText()));
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    for (TrialImportDialog* d : {&eprime, &versuch}) {
      d->show();
      QTest::qWait(300);
      d->grab().save(
          QString::fromLocal8Bit(shots) + "/import-" +
          d->Source->text().section(QLatin1Char(' '), 3, 3).section(QLatin1Char('.'), 0, 0) +
          ".png");
      d->hide();
    }
  }
  versuch.Decimal->setCurrentText("period");  // the decimal commas fit no period reading
  QVERIFY(!versuch.Importable());
  QCOMPARE(versuch.Settings().decimal, DecimalMark::Period);
}

// The window analyses the imported table's study while the data box holds its lines: the
// omissions and catch trials reach the vertical test; edited data are data lines again.
void TrialImportUiTest::verticalTestSeesOmissionsAndCatchTrialsOfTheTable() {
  QTemporaryDir dir;
  std::string rows = "participant,condition,rt\n";
  for (int s = 1; s <= 4; ++s) {
    for (int k = 0; k < 25; ++k) {
      const std::string p = "P" + std::to_string(s);
      rows += p + ",X," + std::to_string(400 + 7 * k + s) + "\n";
      rows += p + ",Y," + std::to_string(410 + 7 * k + 2 * s) + "\n";
      rows +=
          p + ",XY," + (k % 10 == 0 ? std::string("NA") : std::to_string(360 + 6 * k + s)) + "\n";
      if (k % 5 == 0) rows += p + ",catch," + (k % 10 == 0 ? std::string("") : "250") + "\n";
    }
  }
  const QString table = dir.filePath("catch.csv");
  Write(table, QByteArray::fromStdString(rows));
  Program p;
  ImportSettings settings = KeepCorrect();
  settings.keep.clear();
  settings.catchValue = "catch";
  p.dialogs.importAnswers = {settings};
  p.dialogs.openNames = {table};
  p.main->onImportTable();
  p.main->PercentilesEdit->setText("4");
  p.main->VerticalTestItem->setChecked(true);
  p.main->onAnalyze();
  QVERIFY2(p.Results().contains("Kill-the-twin correction with the catch trials of 4 subjects"),
           qPrintable(p.Results()));
  // Edited, the box holds data lines of its own: no catch trials, no omissions.
  p.main->DataBox->setPlainText(p.main->DataBox->toPlainText() + "\n");
  p.main->onAnalyze();
  QVERIFY(p.Results().contains("No catch trials"));
  p.main->VerticalTestItem->setChecked(false);
}

// A workbook's sheets are offered; an SOA column offers the SOAs of its XY rows, one of them is
// imported, and the window's SOAs are set to it as -soacolumn sets them; a second condition
// column joins two 0/1 columns.
void TrialImportUiTest::sheetSoaColumnAndJoinedColumnsAreChosenInTheDialog() {
  TrialImportDialog gorilla(nullptr, "gorilla.xlsx",
                            TableSource::OneFile("gorilla.xlsx", ExampleBytes("gorilla.xlsx")),
                            ImportSettings{}, Regional{});
  QVERIFY(gorilla.Sheet->isEnabled());
  QCOMPARE(gorilla.Sheet->count(), 2);
  QCOMPARE(gorilla.Sheet->currentText(), QString("data_exp_12345-v3_task-abcd"));
  QCOMPARE(gorilla.RtColumn->currentText(), QString("Reaction Time"));
  gorilla.Sheet->setCurrentIndex(1);  // the notes: no trials there
  QCOMPARE(gorilla.Settings().sheet, std::string("Notes"));
  QVERIFY(!gorilla.Importable());
  gorilla.Sheet->setCurrentIndex(0);
  QCOMPARE(gorilla.RtColumn->currentText(), QString("Reaction Time"));

  ImportSettings pandas;
  pandas.subjectColumn = "subject";
  pandas.conditionColumn = "condition";
  pandas.rtColumn = "rt";
  pandas.conditionValues = {"V", "A", "VA"};
  const TableSource source = TableSource::OneFile("pandas-soa.csv", ExampleBytes("pandas-soa.csv"));
  TrialImportDialog dialog(nullptr, "pandas-soa.csv", source, pandas, Regional{});
  QVERIFY(!dialog.Sheet->isEnabled());
  QVERIFY(!dialog.Soa->isEnabled());
  const QString allSoas = dialog.CountsText();
  dialog.SoaColumn->setCurrentText("soa");
  QVERIFY(dialog.Soa->isEnabled());
  QStringList soas;
  for (int i = 0; i < dialog.Soa->count(); ++i) soas << dialog.Soa->itemText(i);
  QCOMPARE(soas.join(' '), QString("-33 0 33"));
  dialog.Soa->setCurrentText("33");
  QCOMPARE(dialog.Settings().soa, std::optional<double>(33));
  QVERIFY2(dialog.Importable() && dialog.CountsText() != allSoas, qPrintable(dialog.CountsText()));

  Program p;
  p.dialogs.openNames = {QStringLiteral(QUELLON_SOURCE_DIR "/examples/pandas-soa.csv")};
  p.dialogs.importAnswers = {dialog.Settings()};
  p.main->onImportTable();
  QCOMPARE(p.main->SoaXEdit->text(), QString("0"));
  QCOMPARE(p.main->SoaYEdit->text(), QString("33"));
  ImportSettings earlier = dialog.Settings();
  earlier.soa = -33;
  p.dialogs.openNames = {QStringLiteral(QUELLON_SOURCE_DIR "/examples/pandas-soa.csv")};
  p.dialogs.importAnswers = {earlier};
  p.dialogs.confirmAnswers = {true};
  p.main->onImportTable();
  QCOMPARE(p.main->SoaXEdit->text(), QString("33"));
  QCOMPARE(p.main->SoaYEdit->text(), QString("0"));

  // MATLAB's two 0/1 columns: the second condition column joins them; remembered, both are
  // chosen again.
  ImportSettings matlab;
  matlab.conditionValues = {"1+0", "0+1", "1+1"};
  const TableSource twoColumns =
      TableSource::OneFile("matlab-writetable.csv", ExampleBytes("matlab-writetable.csv"));
  TrialImportDialog joined(nullptr, "matlab-writetable.csv", twoColumns, matlab, Regional{});
  QVERIFY(!joined.Importable());
  joined.ConditionColumn->setCurrentText("Visual");
  joined.SecondConditionColumn->setCurrentText("Auditory");
  QCOMPARE(joined.Settings().conditionColumn, std::string("Visual+Auditory"));
  QCOMPARE(joined.ConditionValues[0]->count(), 3);  // 1+0, 0+1 and 1+1
  QCOMPARE(joined.ConditionValues[2]->currentText(), QString("1+1"));
  joined.Unit->setCurrentText("s");
  QVERIFY2(joined.Importable(), qPrintable(joined.CountsText()));
  TrialImportDialog again(nullptr, "matlab-writetable.csv", twoColumns, joined.Settings(),
                          Regional{});
  QCOMPARE(again.ConditionColumn->currentText(), QString("Visual"));
  QCOMPARE(again.SecondConditionColumn->currentText(), QString("Auditory"));
  QVERIFY2(again.Importable(), qPrintable(again.CountsText()));
}

// PsyToolkit's text files have no header row: named columns make their first line data.
void TrialImportUiTest::columnsNamedForFilesWithoutHeader() {
  const std::string folder = QUELLON_SOURCE_DIR "/examples/psytoolkit";
  const TableSource source = ReadTableSource(
      {folder}, [](const std::string& path) { return ReadDataFileBytes(path); },
      ListTableFiles(folder).value());
  ImportSettings wanted;
  wanted.subjectColumn = "@file";
  TrialImportDialog dialog(nullptr, "psytoolkit", source, wanted, Regional{});
  QVERIFY(!dialog.Importable());
  dialog.ColumnNames->setText("block, cond,rt,status");
  emit dialog.ColumnNames->editingFinished();
  QCOMPARE(dialog.Settings().columns, (std::vector<std::string>{"block", "cond", "rt", "status"}));
  QCOMPARE(dialog.Preview->horizontalHeaderItem(1)->text(), QString("cond"));
  QCOMPARE(dialog.Preview->verticalHeaderItem(0)->text(), QString("1"));  // the file's first line
  QVERIFY2(dialog.Source->text().contains("no header row, its columns named"),
           qPrintable(dialog.Source->text()));
  QCOMPARE(dialog.SubjectColumn->currentText(), QString("@file"));
  QCOMPARE(dialog.ConditionColumn->currentText(), QString("cond"));
  QCOMPARE(dialog.RtColumn->currentText(), QString("rt"));
  QCOMPARE(dialog.ConditionValues[2]->currentText(), QString("both"));
  dialog.AddFilterRow(true, "status", "1");
  QVERIFY2(dialog.Importable() && dialog.CountsText().startsWith("2 subjects."),
           qPrintable(dialog.CountsText()));
}

// The dialog's group and contrast columns: the window's analysis of the table is then the
// comparison, its report the batch run's.
void TrialImportUiTest::comparisonsChosenInTheDialog() {
  const QString folder = QStringLiteral(QUELLON_SOURCE_DIR "/tests/golden/compare-groups");
  ImportSettings initial;
  initial.subjectColumn = "subject";
  initial.conditionColumn = "condition";
  initial.rtColumn = "rt";
  const TableSource source =
      TableSource::OneFile("data.csv", ReadAll(folder + "/data.csv").toStdString());
  TrialImportDialog dialog(nullptr, "data.csv", source, initial, Regional{});
  dialog.GroupColumn->setCurrentText("group");
  QCOMPARE(dialog.Settings().groupColumn, std::string("group"));
  QVERIFY(dialog.Settings().groups.empty());
  dialog.GroupColumn->setCurrentIndex(0);
  dialog.ContrastColumn->setCurrentText("previous");
  dialog.ContrastLevels->setText("repeat, switch");
  QCOMPARE(dialog.Settings().contrastColumn, std::string("previous"));
  QCOMPARE(dialog.Settings().contrastLevels[1], std::string("switch"));

  Program p;
  ImportSettings groups = initial;
  groups.groupColumn = "group";
  p.dialogs.openNames = {folder + "/data.csv"};
  p.dialogs.importAnswers = {groups};
  p.main->onImportTable();
  p.main->PercentilesEdit->setText("5");
  p.dialogs.permutationAnswers = {PermutationSettings{300, 0, 1, 2}};
  p.main->onPermutationTest();
  QString expected = QString::fromUtf8(ReadAll(folder + "/expected.txt")).replace("\r\n", "\n");
  const QString shown = p.main->ResultsBox->toPlainText();
  QCOMPARE(shown.trimmed(), expected.trimmed());
  // Its report for a paper is the batch run's of the same table and options.
  QTemporaryDir dir;
  const std::string batchHtml = dir.filePath("batch.html").toStdString();
  std::FILE* sink = std::tmpfile();
  QCOMPARE(
      RunHeadless({(folder + "/data.csv").toStdString(), dir.filePath("results.txt").toStdString(),
                   "-table", "subject", "condition", "rt", "-pcts", "5", "-group", "group",
                   "-permutations", "300", "-seed", "2", "-html", batchHtml},
                  Regional{}, sink, sink),
      0);
  std::fclose(sink);
  p.dialogs.saveNames = {dir.filePath("window.html")};
  p.main->onExportReport();
  const auto undated = [&](QString text) {
    return text.replace(dir.filePath("results.txt"), "results.txt")
        .replace(QRegularExpression("<span class=\"date\">[^<]*</span>"), "");
  };
  const QString window = QString::fromUtf8(ReadAll(dir.filePath("window.html")));
  QVERIFY(window.contains("<section id=\"comparison\">"));
  QCOMPARE(undated(window), undated(QString::fromUtf8(ReadAll(QString::fromStdString(batchHtml)))));

  // A subject in two groups: the import says so, and nothing is analysed.
  ImportSettings wrong = initial;
  wrong.groupColumn = "previous";
  p.dialogs.openNames = {folder + "/data.csv"};
  p.dialogs.importAnswers = {wrong};
  p.dialogs.confirmAnswers = {true};
  p.main->onImportTable();
  QVERIFY2(p.dialogs.shown.last().contains("a subject belongs to one group"),
           qPrintable(p.dialogs.shown.last()));
}
}  // namespace quellon

QTEST_MAIN(quellon::TrialImportUiTest)
#include "trial_import_ui_test.moc"
