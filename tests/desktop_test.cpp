// What a desktop statistics program is expected to do beyond the analysis: keys and menus,
// recent files and drops, a window that grows, printing and PDF, file dialogs with titles,
// read-only information windows, a cancellable permutation test.
#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include "app/headless_run.h"
#include "quellon/version.h"
#include "window_fixture.h"

namespace quellon {

namespace {

// The macro has to expand to a string literal, because it is joined with the rest of the path at
// compile time.
const QString StudyFile = QStringLiteral(QUELLON_SOURCE_DIR "/examples/study.txt");

// The text of a PDF file, or nothing when pdftotext is not installed.
std::optional<QString> PdfText(const QString& pdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return std::nullopt;
  QProcess process;
  // "-layout" keeps the columns where they stand on the page, which the tab check in
  // printResultsAndFigureToPdf depends on; the final "-" sends the text to standard output instead
  // of a file.
  process.start("pdftotext", {"-layout", pdf, "-"});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line that pdfinfo prints. Without such a line, for
// instance when the tool cannot be started or the file cannot be read, the result is 0, which no
// caller accepts.
int PdfPages(const QString& pdf) {
  QProcess process;
  process.start("pdfinfo", {pdf});
  process.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return 0;
}

// A file dropped on the data box, as a file manager drops it.
void Drop(MainWindow& window, const QString& file) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(file)});
  // A scroll area receives drag and drop events through its viewport, so the events go there and
  // not to the box itself.
  QWidget* target = window.DataBox->viewport();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A drop only follows an accepted drag, so acceptance is checked first. A failed QVERIFY returns
  // from this helper alone: the test is marked as failed, but its function carries on after the
  // call.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QCoreApplication::processEvents();  // the load runs from the event loop
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QSettings(QStringLiteral("Quellon"), QStringLiteral("Quellon")).clear(); }
  void keysAndAccessKeys();
  void escClosesTheInformationAndPlotWindows();
  void informationTexts();
  void recentFilesAndDrops();
  void windowGrowsAndRemembersItsPlace();
  void captionAndFileDialogs();
  void printResultsAndFigureToPdf();
  void permutationTestCancelAndScroll();
  void griceAndCapacityFromTheMenu();
  void singleAndAreaFromTheMenuAsTheBatchRun();
  void planFromTheMenuAsTheBatchRun();
  void exportReportAsTheBatchRun();
  void helpMatchesTheReportAndTheMenus();
};

void DesktopTest::keysAndAccessKeys() {
  Program p;
  QCOMPARE(p.main->FileOpenData->shortcut(), QKeySequence("Ctrl+O"));
  QCOMPARE(p.main->FileSaveResults->shortcut(), QKeySequence("Ctrl+S"));
  QCOMPARE(p.main->FilePrintResults->shortcut(), QKeySequence("Ctrl+P"));
  QCOMPARE(p.main->FileExit->shortcut(), QKeySequence("Ctrl+Q"));
  // The order counts in this comparison: Qt treats the first shortcut as the primary one, so F5
  // has to come before Ctrl+R.
  QCOMPARE(p.main->Analyze->shortcuts(),
           QList<QKeySequence>({QKeySequence("F5"), QKeySequence("Ctrl+R")}));
  QCOMPARE(p.main->HelpExplanationOfResults->shortcut(), QKeySequence("F1"));
  QVERIFY(p.main->HelpGeneralDescription->shortcut().isEmpty());
  QVERIFY(p.main->HelpGeneralDescription->text().contains("About"));
  // Every menu and item has an access key, and none is used twice in one menu.
  for (QAction* menu : p.main->MenuBar->actions()) {
    QVERIFY2(menu->text().contains('&'), qPrintable(menu->text()));
    QSet<QChar> keys;
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator()) continue;
      const qsizetype amp = item->text().indexOf('&');
      QVERIFY2(amp >= 0, qPrintable(item->text()));
      // The access key is the character after the ampersand: "&Open" has it at index 0, giving
      // 'o'. Lower case makes "&S" and "&s" count as the same key, as they are to the user.
      const QChar key = item->text()[amp + 1].toLower();
      QVERIFY2(!keys.contains(key), qPrintable(item->text()));
      keys.insert(key);
    }
  }
  // Ctrl+Q asks the quit question.
  p.main->show();
  // The prepared answer is No, so the program stays open and the test can go on to read the
  // recorded question.
  p.dialogs.confirmAnswers = {false};
  p.main->FileExit->trigger();
  QCOMPARE(p.dialogs.shown.last(), QString("confirm: Really quit the program now?"));
}

void DesktopTest::escClosesTheInformationAndPlotWindows() {
  Program p;
  QWidget* windows[] = {p.help.get(),        p.dataFormat.get(),       p.commandlineWindow.get(),
                        p.explanation.get(), p.percentilesError.get(), p.plot.get(),
                        p.summary.get()};
  for (QWidget* w : windows) {
    w->show();
    // The key goes directly to the window given, so the test does not depend on which window the
    // desktop has made active.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
  }
}

void DesktopTest::informationTexts() {
  Program p;
  for (InfoWindow* w : std::initializer_list<InfoWindow*>{
           p.help.get(), p.dataFormat.get(), p.commandlineWindow.get(), p.explanation.get(),
           p.percentilesError.get()}) {
    QVERIFY(w->TextBox()->isReadOnly());
    // Read-only must not mean locked: users still have to be able to select and copy the text with
    // the mouse. The flag is tested on its own because others may be set beside it.
    QVERIFY(w->TextBox()->textInteractionFlags() & Qt::TextSelectableByMouse);
  }
  QCOMPARE(p.help->windowTitle(), QString("About Quellon"));
  const QString about = p.help->TextBox()->toPlainText();
  // The version is pasted in from the macro, so the citation in the window has to follow the
  // version header without a change here.
  QVERIFY(
      about.contains("please cite it as:\n       Quellon: a program to test the race model "
                     "inequality (Version " QUELLON_VERSION_STRING ") [Computer software]."));
  QVERIFY(about.contains("stimulus onset asynchrony"));
  QVERIFY(about.contains("cumulative distribution functions"));
  QVERIFY(!about.contains("asychrony") && !about.contains("density"));
  // The percentiles explanation: the same font as the About text, its word in bold.
  QPlainTextEdit* box = p.percentilesError->TextBox();
  QCOMPARE(box->font().pixelSize(), p.help->TextBox()->font().pixelSize());
  // Asterisks left in the text would mean that the bold marks were shown as they are instead of
  // being turned into formatting.
  QVERIFY(!box->toPlainText().contains("**"));
  QTextCursor word = box->document()->find("distinct");
  QVERIFY(!word.isNull());
  // find returns a cursor with the word selected and its position at the end. charFormat describes
  // the character before that position, so this looks at the last letter of "distinct".
  QCOMPARE(word.charFormat().fontWeight(), int(QFont::Bold));
  QTextCursor plain = box->document()->find("program");
  QVERIFY(plain.charFormat().fontWeight() != int(QFont::Bold));
}

void DesktopTest::recentFilesAndDrops() {
  QTemporaryDir dir;
  Program p;
  QStringList names;
  // Ten files are two more than the list holds. Loaded in the order data0 to data9 with the newest
  // in front, data9 to data2 remain and data0 and data1 drop out.
  for (int i = 0; i < 10; ++i) {
    names << dir.filePath(QString("data%1.txt").arg(i));
    Write(names.last(), TwoSubjects);
  }
  // Loads through the dialog go to the front of the list, eight at most.
  for (const QString& name : names) {
    p.dialogs.openNames = {name};
    p.dialogs.confirmAnswers = {true};
    p.main->onOpenData();
  }
  // The menu's actions are made from the stored list by FillRecentMenu, so it is called again, and
  // the actions are fetched again, whenever the list has changed.
  p.main->FillRecentMenu();
  QList<QAction*> items = p.main->RecentDataFiles->actions();
  QCOMPARE(items.size(), 8);
  QCOMPARE(items[0]->text(), QString("data9.txt"));
  QCOMPARE(items[7]->text(), QString("data2.txt"));

  // Remembered between runs; a missing file is dropped with a message.
  Program later;
  // The second Program has loaded nothing itself, so the eight entries can only come from what the
  // first one stored.
  later.main->FillRecentMenu();
  items = later.main->RecentDataFiles->actions();
  QCOMPARE(items.size(), 8);
  QFile::remove(names[9]);
  // The first entry is data9.txt, the file just deleted. Choosing it must give the message and
  // take the entry off the list, which leaves seven with data8.txt in front.
  items[0]->trigger();
  QCOMPARE(later.dialogs.shown.last(),
           QString("message: The file %1 no longer exists; it was removed from the recent data "
                   "files.")
               .arg(names[9]));
  later.main->FillRecentMenu();
  QCOMPARE(later.main->RecentDataFiles->actions().size(), 7);
  later.main->RecentDataFiles->actions()[0]->trigger();  // data8.txt loads
  QCOMPARE(later.Data(), QString(TwoSubjects));
  QCOMPARE(QString::fromStdString(later.main->DataFileName()), names[8]);

  // A dropped file loads as data (after the question, as Load does); a .csv table opens the
  // import dialog.
  later.dialogs.confirmAnswers = {true};
  Write(dir.filePath("other.txt"), "1 2\n3 4\n5 6\n");
  Drop(*later.main, dir.filePath("other.txt"));
  QCOMPARE(later.Data(), QString("1 2\n3 4\n5 6\n"));
  const QString table = dir.filePath("trials.csv");
  Write(table, "subject,condition,rt\nA,X,1\nA,Y,2\nA,XY,3\n");
  later.dialogs.confirmAnswers = {true};
  // The same kind of drop as before, but the extension decides: the table goes to the import
  // dialog and is not put into the data box as text.
  Drop(*later.main, table);
  QCOMPARE(later.dialogs.shown.last(), QString("import dialog: trials.csv"));
}

void DesktopTest::windowGrowsAndRemembersItsPlace() {
  QRect dataBox, resultsBox, analyze, loadData;
  {
    // The block ends this Program before the next one starts, so the size checked at the end must
    // have come through the stored settings.
    Program p;
    p.main->ShowCentred();
    QWidget* client = p.main->centralWidget();
    QCOMPARE(client->size(), QSize(804, 481));
    dataBox = p.main->DataBox->geometry();
    resultsBox = p.main->ResultsBox->geometry();
    analyze = p.main->ButtonAnalyze->geometry();
    loadData = p.main->ButtonLoadData->geometry();

    // The size is changed relative to the current one because the window also holds the menu bar.
    // The client area must then grow by the same amounts: 804 + 300 = 1104 and 481 + 200 = 681.
    p.main->resize(p.main->width() + 300, p.main->height() + 200);
    QCOMPARE(client->size(), QSize(1104, 681));
    const QRect data = p.main->DataBox->geometry();
    const QRect results = p.main->ResultsBox->geometry();
    QCOMPARE(data.height(), dataBox.height() + 200);
    QCOMPARE(results.height(), resultsBox.height() + 200);
    // The extra 300 pixels of width are shared out as 100 for the data box and 200 for the results
    // box, while both boxes take the full 200 of extra height.
    QCOMPARE(data.width(), dataBox.width() + 100);
    QCOMPARE(results.width(), resultsBox.width() + 200);  // the results box takes more
    QVERIFY(data.right() < results.left());
    // Buttons keep their places relative to the boxes' bottom edge (and column).
    QCOMPARE(p.main->ButtonAnalyze->geometry(), analyze.translated(100, 200));
    // The Load button stands at the left of the data column, so it only moves down. The Analyze
    // button above also moves 100 to the right, by as much as the data box has widened.
    QCOMPARE(p.main->ButtonLoadData->geometry(), loadData.translated(0, 200));
    QCOMPARE(p.main->LabelResults->geometry().left() - results.left(),
             p.main->LabelResults->pos().x() - results.left());
    // Not smaller than the first size.
    p.main->resize(300, 200);
    // The window has a minimum size, so the request for 300 by 200 is held at the limit and the
    // client area keeps at least its first measurements.
    QVERIFY(client->width() >= 804 && client->height() >= 481);
    p.main->resize(1000, 700);
    p.main->close();  // remembers size and place
  }
  Program next;
  next.main->ShowCentred();
  // Both sizes are those of the whole window, not of the client area measured above, since 1000 by
  // 700 was given to the window itself.
  QCOMPARE(next.main->size(), QSize(1000, 700));
}

void DesktopTest::captionAndFileDialogs() {
  QTemporaryDir dir;
  Program p;
  const QString base = "Quellon: Program to Test the Race Model Inequality";
  QCOMPARE(p.main->windowTitle(), base);
  Write(dir.filePath("study.txt"), TwoSubjects);
  p.dialogs.openNames = {dir.filePath("study.txt")};
  p.main->onOpenData();
  QCOMPARE(p.dialogs.lastTitle, QString("Load data"));
  QCOMPARE(p.dialogs.lastFilters.last(), QString("All files (*)"));
  QCOMPARE(p.main->windowTitle(), base + " - study.txt");

  // The analysis runs first so that the save and export commands and the plot below have results
  // to work with.
  p.main->onAnalyze();
  struct Row {
    void (MainWindow::*command)();
    const char* title;
    const char* firstFilter;
  };
  for (const Row& row : {Row{&MainWindow::onSaveResults, "Save results", "Text files"},
                         Row{&MainWindow::onSaveData, "Save data", "Text files"},
                         Row{&MainWindow::onExportCsv, "Export CSV", "CSV files"}}) {
    // An empty name stands for a cancelled dialog: no file is written, but the title, filters and
    // suffix the command asked for are still recorded.
    p.dialogs.saveNames = {""};
    (p.main.get()->*row.command)();
    QCOMPARE(p.dialogs.lastTitle, QString(row.title));
    QVERIFY(p.dialogs.lastFilters.first().startsWith(row.firstFilter));
    QCOMPARE(p.dialogs.lastFilters.last(), QString("All files (*)"));
  }
  // This reads what the last pass of the loop left behind, so Export CSV has to stay the last row
  // of the table.
  QCOMPARE(p.dialogs.lastSaveSuffix, QString("csv"));
  p.dialogs.saveNames = {""};
  p.plot->onSaveFigure();
  QCOMPARE(p.dialogs.lastTitle, QString("Save figure"));
  QCOMPARE(p.dialogs.lastFilters, QStringList({"PNG images (*.png)", "SVG drawings (*.svg)",
                                               "PDF documents (*.pdf)", "All files (*)"}));
  // A figure saved as PDF from the window.
  p.dialogs.saveNames = {dir.filePath("figure.pdf")};
  p.plot->onSaveFigure();
  QVERIFY(ReadAll(dir.filePath("figure.pdf")).startsWith("%PDF-"));

  p.main->onClearData();
  QCOMPARE(p.main->windowTitle(), base);
}

void DesktopTest::printResultsAndFigureToPdf() {
  QTemporaryDir dir;
  Program p;
  QFile study(StudyFile);
  QVERIFY(study.open(QIODevice::ReadOnly));
  p.main->DataBox->setPlainText(QString::fromUtf8(study.readAll()));
  // Text put straight into the box has no file name, so it is set by hand; the printed pages are
  // searched for it below.
  p.main->SetDataFileName("study.txt");
  p.main->onAnalyze();

  p.dialogs.printToPdf = "";  // cancelled: nothing printed
  p.main->onPrintResults();
  QCOMPARE(p.dialogs.shown.last(), QString("print dialog"));

  const QString pdf = dir.filePath("results.pdf");
  p.dialogs.printToPdf = pdf;
  p.main->onPrintResults();
  QVERIFY(ReadAll(pdf).startsWith("%PDF-"));
  const std::optional<QString> text = PdfText(pdf);
  // QSKIP ends the test function here. The checks above need no outside tool and run on any
  // machine, while those below read the PDF's text and page count with the poppler tools.
  if (!text) QSKIP("pdftotext (poppler-utils) is not installed");
  const int pages = PdfPages(pdf);
  QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
  QVERIFY(text->contains("****** Overall results for 20 subjects: *****"));
  QVERIFY(text->contains("study.txt"));
  QVERIFY(text->contains(QString("Page 1 of %1").arg(pages)));
  QVERIFY(text->contains(QString("Page %1 of %1").arg(pages)));
  // Every report line is printed, in order.
  const QStringList lines = p.Results().split('\n', Qt::SkipEmptyParts);
  qsizetype at = 0;
  for (const QString& line : lines) {
    const QString words = line.simplified();
    if (words.isEmpty()) continue;
    // White space is collapsed on both sides, so padding and line breaks in the PDF do not matter.
    // Each search starts at the previous hit, so a line printed ahead of its place is not found.
    const qsizetype found = text->simplified().indexOf(words, at);
    QVERIFY2(found >= 0, qPrintable(line));
    at = found;
  }
  // Tabs print as the screen shows them (every eighth column), so every Viol value is whole.
  int tabbed = 0;
  for (const QString& line : lines) {
    if (!line.contains('\t')) continue;
    ++tabbed;
    // A tab fills up to the next multiple of eight: after 2 characters it adds 6 spaces, and after
    // 8 it adds a full 8. The line is compared with its spaces intact, so a shifted column shows
    // up.
    QString expanded;
    for (const QChar c : line)
      expanded += c == '\t' ? QString(8 - expanded.size() % 8, ' ') : QString(c);
    QVERIFY2(text->contains(expanded), qPrintable(expanded));
  }
  // The count also makes sure that the loop had lines to check; with no tabs in the report it
  // would pass without comparing anything.
  QCOMPARE(tabbed, 2 + 20);  // the heading, the rule and a line per subject
  // No table is split between pages: each subject's table is on one page.
  const QStringList pageTexts = text->split('\f');
  for (int s = 1; s <= 20; ++s) {
    // The colon after the number keeps the heading of subject 1 from also matching those of
    // subjects 10 to 19.
    const QString heading = QString(" ****** Results for Subject %1: *******").arg(s);
    int pagesWithIt = 0;
    for (const QString& page : pageTexts) {
      const qsizetype start = page.indexOf(heading);
      if (start < 0) continue;
      ++pagesWithIt;
      // The heading, the column names, the rule and ten rows, the last at .95.
      const QStringList table = page.mid(start).split('\n');
      // Index 0 is the heading, 1 the column names, 2 the rule, and 3 to 12 the ten rows. The text
      // ends with the page, so a table continued on the next one would be too short or have
      // something else at index 12.
      QVERIFY2(table.size() > 12 && table[12].contains(" 0.950 "), qPrintable(heading));
    }
    QCOMPARE(pagesWithIt, 1);
  }

  const QString figure = dir.filePath("figure.pdf");
  p.dialogs.printToPdf = figure;
  p.plot->onPrintFigure();
  QCOMPARE(PdfPages(figure), 1);
  QVERIFY(PdfText(figure)->contains("Cumulative probability"));
  // When the variable names a directory, the two PDFs are kept there to be looked at. QFile::copy
  // does not overwrite, so files from an earlier run stay as they are.
  if (const QByteArray keep = qgetenv("QUELLON_SCREENSHOTS"); !keep.isEmpty()) {
    QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/results.pdf");
    QFile::copy(figure, QString::fromLocal8Bit(keep) + "/figure-print.pdf");
  }
}

void DesktopTest::permutationTestCancelAndScroll() {
  Program p;
  QFile study(StudyFile);
  QVERIFY(study.open(QIODevice::ReadOnly));
  p.main->DataBox->setPlainText(QString::fromUtf8(study.readAll()));
  // Size and visibility are settled first because the last checks ask which line stands at the top
  // of the results box, and that depends on its layout.
  p.main->resize(900, 600);
  p.main->show();

  // Cancel at the first progress report: the report without the section, and a message.
  p.dialogs.permutationAnswers = {PermutationSettings{200000, 0, 1, 3}};
  // The timer cannot fire until events are processed, which first happens inside onPermutationTest
  // while the computation runs. The count of 200000 is there to keep it busy long enough to be
  // cancelled.
  QTimer::singleShot(0, p.main.get(), [&] { p.main->CancelLongComputation(); });
  p.main->onPermutationTest();
  QCOMPARE(p.dialogs.shown.last(),
           QString("message: The permutation test was cancelled; the report has no permutation "
                   "test section."));
  QVERIFY(p.Results().contains("Overall results for 20 subjects"));
  QVERIFY(!p.Results().contains("Permutation test of the largest t"));

  // A finished test: the results box shows its section.
  p.dialogs.permutationAnswers = {PermutationSettings{2000, 0, 1, 3}};
  p.main->onPermutationTest();
  QVERIFY(p.Results().contains("Permutation test of the largest t"));
  QVERIFY(p.main->ResultsBox->textCursor().block().text().startsWith(
      "Permutation test of the largest t"));
  const QTextBlock top = p.main->ResultsBox->cursorForPosition(QPoint(5, 5)).block();
  // The block at the top left corner of the view is the first visible line. A number above 10
  // shows that the box has really scrolled down, not just that its cursor was moved to the
  // section.
  QVERIFY2(top.blockNumber() > 10, qPrintable(top.text()));
}

void DesktopTest::griceAndCapacityFromTheMenu() {
  QFile study(StudyFile);
  QVERIFY(study.open(QIODevice::ReadOnly));
  const QString data = QString::fromUtf8(study.readAll());
  {
    Program p;
    // Both conditions matter: the item has to be a tick item, and it has to start unticked when no
    // settings are stored, so that the first report comes without the section.
    QVERIFY(p.main->GriceBoundItem->isCheckable() && !p.main->GriceBoundItem->isChecked());
    p.main->DataBox->setPlainText(data);
    p.main->onAnalyze();
    QVERIFY(!p.Results().contains("Grice bound") && !p.Results().contains("Capacity test"));
    // Ticked: applied by the next Analyze, and by the permutation test's run.
    p.main->GriceBoundItem->setChecked(true);
    p.main->CapacityTestItem->setChecked(true);
    p.main->onAnalyze();
    QVERIFY(p.Results().contains("Grice bound (race model, lower)"));
    QVERIFY(p.Results().contains("  All   6.672 < .0001  super capacity"));
    p.dialogs.permutationAnswers = {PermutationSettings{500, 0, 1, 1}};
    p.main->onPermutationTest();
    QVERIFY(p.Results().contains("Permutation test of the largest t"));
    QVERIFY(p.Results().contains("Capacity test"));
    // The plot window offers the capacity figure, the chosen subject highlighted.
    p.plot->ComboSubject->setCurrentIndex(4);
    p.plot->ComboFigure->setCurrentIndex(1);
    QVERIFY(p.plot->Figure->ShowsCapacity());
    QCOMPARE(p.plot->Figure->CapacityModel().subjects.size(), size_t{20});
    QCOMPARE(p.plot->Figure->CapacityModel().highlighted, 4);
    // Switching to the capacity figure must leave the model of the first figure in place, with its
    // five curves.
    QCOMPARE(p.plot->Figure->Model().curves.size(), size_t{5});
  }
  Program later;  // the choices are remembered
  QVERIFY(later.main->GriceBoundItem->isChecked());
  QVERIFY(later.main->CapacityTestItem->isChecked());
}

// Each participant's test, the violation area and the calibrated test from the Analysis menu,
// with the Permutation test dialog's count, range and seed: the report is the batch run's.
void DesktopTest::singleAndAreaFromTheMenuAsTheBatchRun() {
  QTemporaryDir dir;
  const std::string out = dir.filePath("report.txt").toStdString();
  // The batch run writes its messages to this temporary file, which stands in for both output
  // streams and disappears when closed, so the test's own output stays readable.
  std::FILE* sink = std::tmpfile();
  QCOMPARE(RunHeadless({StudyFile.toStdString(), out, "-pcts", "3", "-permutations", "300", "-seed",
                        "4", "-permrange", "0.2", "1", "-single", "-area", "-calibrated"},
                       Regional{}, sink, sink),
           0);
  std::fclose(sink);
  const QString batch = QString::fromUtf8(ReadAll(QString::fromStdString(out)));
  QFile study(StudyFile);
  QVERIFY(study.open(QIODevice::ReadOnly));
  Program p;
  p.main->DataBox->setPlainText(QString::fromUtf8(study.readAll()));
  p.main->PercentilesEdit->setText("3");
  p.main->SingleTestItem->setChecked(true);
  p.main->AreaTestItem->setChecked(true);
  p.main->CalibratedTestItem->setChecked(true);
  // The fields are count, lower and upper percentile, and seed, matching -permutations 300,
  // -permrange 0.2 1 and -seed 4 above. With another seed the random draws, and so the printed
  // values, could differ.
  p.dialogs.permutationAnswers = {PermutationSettings{300, 0.2, 1, 4}};
  p.main->onPermutationTest();
  const QString shown = p.Results();
  const qsizetype calibrated = batch.indexOf("Calibrated test");
  QVERIFY(calibrated > 0);
  // The batch report has CRLF line ends and the results box plain line feeds, so they are made
  // equal first. Everything from the calibrated test to the end of the report is compared as one
  // piece.
  const QString sections = batch.mid(calibrated).replace("\r\n", "\n").trimmed();
  QVERIFY2(shown.contains(sections), qPrintable(shown.right(600)));
  QVERIFY(shown.contains("Violation area between the XY CDF"));
  // Ticked items are remembered by later runs, so they are unticked again at the end.
  p.main->SingleTestItem->setChecked(false);
  p.main->AreaTestItem->setChecked(false);
  p.main->CalibratedTestItem->setChecked(false);
}

// File > Export report...: the report for a paper is the batch run's -html for the same data
// file and settings (the results file's name and the date aside); without results there is
// nothing to export.
void DesktopTest::exportReportAsTheBatchRun() {
  QTemporaryDir dir;
  const std::string out = dir.filePath("results.txt").toStdString();
  const std::string html = dir.filePath("batch.html").toStdString();
  std::FILE* sink = std::tmpfile();
  QCOMPARE(RunHeadless({StudyFile.toStdString(), out, "-pcts", "5", "-permutations", "300", "-seed",
                        "4", "-area", "-html", html},
                       Regional{}, sink, sink),
           0);
  std::fclose(sink);
  Program p;
  p.dialogs.saveNames = {dir.filePath("none.html")};
  p.main->onExportReport();
  QVERIFY(p.dialogs.shown.contains("message: No results to save!"));
  p.dialogs.openNames = {StudyFile};
  p.main->onOpenData();
  p.main->PercentilesEdit->setText("5");
  p.main->AreaTestItem->setChecked(true);
  p.dialogs.permutationAnswers = {PermutationSettings{300, 0, 1, 4}};
  p.main->onPermutationTest();
  p.dialogs.saveNames = {dir.filePath("window.html")};
  p.main->onExportReport();
  QCOMPARE(p.dialogs.lastTitle, QString("Export report"));
  p.main->AreaTestItem->setChecked(false);
  const auto undated = [](QString text) {
    return text.replace(QRegularExpression("<span class=\"date\">[^<]*</span>"), "");
  };
  QString batch = QString::fromUtf8(ReadAll(QString::fromStdString(html)));
  batch.replace(QString::fromStdString(out), "results.txt");
  const QString window = QString::fromUtf8(ReadAll(dir.filePath("window.html")));
  QVERIFY(window.contains("<section id=\"area\">"));
  QCOMPARE(undated(window), undated(batch));
}

// Analysis > Plan a study...: the report is the batch run's (its command aside), the figure
// shows a panel per test, Cancel keeps the counts so far, and a refused grid says why.
void DesktopTest::planFromTheMenuAsTheBatchRun() {
  const QString pilot = QStringLiteral(QUELLON_SOURCE_DIR "/examples/pilot.txt");
  QTemporaryDir dir;
  const std::string out = dir.filePath("plan.txt").toStdString();
  std::FILE* sink = std::tmpfile();
  QCOMPARE(RunHeadless({pilot.toStdString(), out, "-pcts", "5", "-plan", "6,10", "20,30",
                        "-studies", "60", "-permutations", "200", "-area", "-seed", "4"},
                       Regional{}, sink, sink),
           0);
  std::fclose(sink);
  const QString batch =
      QString::fromUtf8(ReadAll(QString::fromStdString(out))).replace("\r\n", "\n");
  QFile data(pilot);
  QVERIFY(data.open(QIODevice::ReadOnly));
  Program p;
  p.main->DataBox->setPlainText(QString::fromUtf8(data.readAll()));
  p.main->PercentilesEdit->setText("5");
  PlanDialogChoice choice;
  choice.subjects = "6,10";
  choice.trials = "20,30";
  choice.studies = "60";
  choice.permutations = "200";
  choice.area = true;
  choice.seed = "4";
  p.dialogs.planAnswers = {choice};
  p.main->onPlanStudy();
  const QString shown = p.Results();
  // The pilot's file: the batch run names it, the window's box has none.
  const qsizetype from = batch.indexOf("Simulation:"), to = batch.indexOf("The plan is reproduced");
  QVERIFY(from > 0 && to > from);
  QVERIFY2(shown.contains(batch.mid(from, to - from)), qPrintable(shown.left(800)));
  // The paragraph is wrapped: its words, whatever the line breaks.
  QVERIFY(
      shown.simplified().contains("quellon DATA.txt plan.txt -pcts 5 -soas 0 0 -plan 6,10 20,30"));
  QVERIFY(p.main->PlanFigureWindow() != nullptr && p.main->PlanFigureWindow()->isVisible());
  const PlanFigure& figure = p.main->PlanFigureWindow()->View()->Figure();
  QCOMPARE(figure.panels.size(), size_t{3});
  QCOMPARE(figure.panels[2].test, std::string("area"));
  if (const QByteArray keep = qgetenv("QUELLON_SCREENSHOTS"); !keep.isEmpty()) {
    p.main->PlanFigureWindow()->grab().save(QString::fromLocal8Bit(keep) + "/plan-window.png");
    PlanDialog dialog(p.main.get(), choice, Regional{});
    dialog.show();
    dialog.grab().save(QString::fromLocal8Bit(keep) + "/plan-dialog.png");
    p.main->grab().save(QString::fromLocal8Bit(keep) + "/plan-report.png");
  }

  // Cancelled at the first progress report: the counts so far, marked.
  choice.studies = "20000";
  p.dialogs.planAnswers = {choice};
  QTimer::singleShot(0, p.main.get(), [&] { p.main->CancelLongComputation(); });
  p.main->onPlanStudy();
  QVERIFY2(p.Results().contains("CANCELLED: the counts below are of the studies simulated before."),
           qPrintable(p.Results().left(300)));

  // A grid the planner refuses: the box is empty and says why.
  choice.studies = "10";
  choice.subjects = "1,5";
  p.dialogs.planAnswers = {choice};
  p.main->onPlanStudy();
  QCOMPARE(p.dialogs.shown.last(),
           QString("message: A planned study has 2 to 500 subjects, not 1."));
  QVERIFY(p.Results().isEmpty());
  // Words the option table refuses never reach the planner.
  choice.subjects = "5,x";
  p.dialogs.planAnswers = {choice};
  p.main->onPlanStudy();
  QVERIFY(p.dialogs.shown.last().startsWith("message: Option -plan needs two lists of whole"));
}

void DesktopTest::helpMatchesTheReportAndTheMenus() {
  Program p;
  // The report with every section it can have.
  QTemporaryDir dir;
  const std::string out = dir.filePath("report.txt").toStdString();
  std::FILE* sink = std::tmpfile();
  QCOMPARE(RunHeadless({StudyFile.toStdString(), out, "-pcts", "5", "-permutations", "2000",
                        "-seed", "1", "-grice", "-capacity", "-vertical", "-single", "-resamples",
                        "999", "-area", "-calibrated"},
                       Regional{}, sink, sink),
           0);
  std::fclose(sink);
  const QStringList report = QString::fromUtf8(ReadAll(QString::fromStdString(out))).split("\r\n");

  // Every example line of the explanation is a line of that report, shown in a monospaced
  // font; every section of the report has its example.
  QTextDocument* text = p.explanation->TextBox()->document();
  QStringList examples;
  for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
    // Four leading spaces mark an example line. Exactly four are removed, so any further indent
    // belongs to the report line and has to match it, since contains compares whole lines.
    if (!block.text().startsWith("    ")) continue;
    const QString line = block.text().mid(4);
    examples << line;
    QVERIFY2(report.contains(line), qPrintable(line));
    // QFontInfo tells which font is really used, where QFont would only repeat the one asked for;
    // a substitute with uneven widths would spoil the columns.
    QVERIFY2(QFontInfo(QTextCursor(block).charFormat().font()).fixedPitch(), qPrintable(line));
  }
  for (const QString& heading :
       {QString("****** Overall results for 20 subjects: *****"),
        QString("Time-based Summary Measure of Inequality Violation:"),
        QString("Permutation test of the largest t over percentiles 0.000 to 1.000:"),
        QString("Calibrated test of the largest t over percentiles 0.000 to 1.000:"),
        QString("Grice bound (race model, lower): is Z slower than the faster single target?"),
        QString("Capacity test (Houpt & Townsend's UCIP test, OR design):"),
        QString("Vertical test at fixed times, maximum t over 6 points (defective CDFs: "
                "omissions count):"),
        QString("Single-participant test: each subject's XY CDF against its race-model bound"),
        QString("Violation area between the XY CDF and the race-model bound (ms; > 0: XY "
                "faster):")}) {
    // The two checks work in opposite directions: the first shows that the run produced the
    // section, the second that the explanation has an example of it.
    QVERIFY2(report.contains(heading), qPrintable(heading));
    QVERIFY2(examples.contains(heading), qPrintable(heading));
  }

  // The menu items the help texts name are the menus' own.
  auto item = [](QAction* menu, QAction* action) {
    // Builds the path as the help texts write it: menu "&File" and item "&Open" give "File >
    // Open".
    return menu->text().remove('&') + " > " + action->text().remove('&');
  };
  QAction* file =
      p.main->FileOpenData->associatedObjects().isEmpty()
          ? nullptr
          : qobject_cast<QMenu*>(p.main->FileOpenData->associatedObjects().first())->menuAction();
  QAction* analysis =
      qobject_cast<QMenu*>(p.main->Analyze->associatedObjects().first())->menuAction();
  QVERIFY(file != nullptr);
  const QString format = p.dataFormat->TextBox()->toPlainText();
  QVERIFY(format.contains(item(file, p.main->FileOpenData)));
  QVERIFY(format.contains(item(file, p.main->FileImportTable)));
  QVERIFY(!format.contains("tab-delimited"));
  const QString explanation = text->toPlainText();
  for (QAction* action : {p.main->PermutationTest, p.main->GriceBoundItem, p.main->CapacityTestItem,
                          p.main->VerticalTestItem, p.main->SingleTestItem, p.main->AreaTestItem,
                          p.main->CalibratedTestItem})
    QVERIFY2(explanation.contains(item(analysis, action)), qPrintable(item(analysis, action)));

  // F1 opens the explanation.
  p.main->show();
  QVERIFY(QTest::qWaitForWindowExposed(p.main.get()));
  // A menu shortcut only acts in the active window, so the window has to be exposed and activated
  // before F1 is sent. The check that follows waits for the explanation instead of testing at
  // once.
  p.main->activateWindow();
  QTest::keyClick(p.main.get(), Qt::Key_F1);
  QTRY_VERIFY(p.explanation->isVisible());
}

}  // namespace quellon

// Supplies main with a QApplication and runs the slots. The class is declared in a source file, so
// the moc output has to be included after it for Q_OBJECT to link.
QTEST_MAIN(quellon::DesktopTest)
#include "desktop_test.moc"
