// The figure: written by the headless batch run with "-plot" (as PNG and SVG), and shown in
// the plot window with its selector.
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "app/command_line.h"
#include "ui/dialogs.h"
#include "ui/figure_painter.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"

namespace quellon {
namespace {

// The two string literals join at compile time, so QUELLON_SOURCE_DIR has to expand to a quoted
// path. The study holds 20 subjects, a number many checks below rely on.
const char* const StudyFile = QUELLON_SOURCE_DIR "/examples/study.txt";

// What one batch run leaves behind besides its files: tests compare standardError with an empty
// array to show that a run had nothing to complain about.
struct Run {
  int exitCode;
  QByteArray standardError;
};

// The built program without a screen.
Run Headless(const QStringList& args) {
  // The child starts from the test's own environment minus the three variables that could name a
  // screen or a Qt platform, so the program has to cope headless by its own means. The environment
  // must be set before start, which is when the process takes it over.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  process.setProcessEnvironment(env);
  process.start(QUELLON_BINARY, args);
  // Blocks for at most a minute, so the exit code and the files can be examined as soon as
  // Headless returns.
  process.waitForFinished(60000);
  return {process.exitCode(), process.readAllStandardError()};
}

// Stands in for the user, so no test waits for a click. Messages are recorded in order, questions
// are answered with no, and requests for a value come back empty, as if cancelled. A test steers
// the two exceptions, the save name and the figure options, through the fields at the end.
class NoDialogs : public Dialogs {
 public:
  QStringList messages;
  void Message(QWidget*, const QString& text) override { messages << text; }
  bool WarningQuestion(QWidget*, const QString&) override { return false; }
  bool Confirm(QWidget*, const QString&) override { return false; }
  void ErrorReport(QWidget*, const QString&) override {}
  std::optional<QString> OpenFileName(QWidget*, const QString&, const FileDialogKind&) override {
    return {};
  }
  bool AskPrinter(QWidget*, QPrinter&) override { return false; }
  std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&,
                                      const FileDialogKind&) override {
    // Empty until a test sets it, which reads as a cancelled save dialog.
    return name;
  }
  std::optional<ImportSettings> AskImportSettings(QWidget*, const QString&, const TableSource&,
                                                  const ImportSettings&, const Regional&) override {
    return std::nullopt;
  }
  std::optional<PermutationSettings> AskPermutationSettings(QWidget*,
                                                            const PermutationSettings&) override {
    return std::nullopt;
  }
  std::optional<PlanDialogChoice> AskPlanChoice(QWidget*, const PlanDialogChoice&,
                                                const Regional&) override {
    return std::nullopt;
  }
  std::optional<FigureOptions> AskFigureOptions(QWidget*, const FigureOptions& initial,
                                                const QString&) override {
    // Unset, the dialog acts as if accepted unchanged: the caller gets its own initial options
    // back, not a cancel.
    return figure ? figure : initial;
  }
  std::optional<QString> name;
  std::optional<FigureOptions> figure;
};

// The text of an SVG file, and its curves (polylines of more than two points) counted by
// their stroke colour; strokes are set on the enclosing groups.
QString ReadSvg(const QString& name, QMap<QString, int>& polylines) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QXmlStreamReader xml(&file);
  // A stack of the stroke in force at each depth. The starting "none" keeps back() valid for a
  // root element that sets no stroke.
  QStringList strokes{"none"};
  QString text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto stroke = xml.attributes().value("stroke");
      // An element without a stroke of its own pushes its parent's, so each start element has
      // exactly one entry for its end element to pop. A polyline inside a group with stroke
      // "#ff0000" is thus counted under "#ff0000".
      strokes.push_back(stroke.isEmpty() ? strokes.back() : stroke.toString());
      // Points are separated by spaces, so "1,2 3,4" gives two parts and is passed over as a plain
      // line, while "1,2 3,4 5,6" gives three and counts as a curve.
      if (xml.name() == QLatin1String("polyline") &&
          xml.attributes().value("points").toString().split(' ', Qt::SkipEmptyParts).size() > 2)
        ++polylines[strokes.back()];
    }
    if (xml.isEndElement()) strokes.pop_back();
    // Each piece of text ends in a newline, so a search can't match across two neighbouring
    // labels.
    if (xml.isCharacters()) text += xml.text().toString() + "\n";
  }
  // Malformed XML replaces the collected text with the parser's message, so a failed search for a
  // legend points at the cause.
  if (xml.hasError()) return QStringLiteral("XML error: ") + xml.errorString();
  return text;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared here.
class PlotTest : public QObject {
  Q_OBJECT

 private slots:
  void batchWritesPngOfTheRightSizeWithTheCurveColours();
  void batchWritesSvgWithFourCurvesAndTheLegend();
  void failedAnalysisWritesNoFigure();
  void griceCurveAndCapacityFigure();
  void windowSelectorAndRedrawAfterAnalysis();
  void legendCoversNoCurveMarkerOrStar();
  void sizeResolutionAndTitleOfFigureFiles();
  void badFigureOptionsStopBeforeAnything();
  void saveDialogChoicesAndCaption();
  void verticalTestFromTheMenuAndItsFigure();
};

void PlotTest::batchWritesPngOfTheRightSizeWithTheCurveColours() {
  QTemporaryDir dir;
  const Run run = Headless({StudyFile, dir.filePath("r.txt"), "-plot", dir.filePath("group.png")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QImage image(dir.filePath("group.png"));
  QCOMPARE(image.size(), QSize(1000, 700));
  // Collects the distinct colours of the image. The mask drops the alpha byte on both sides of the
  // comparison, leaving red, green and blue. A curve passes if at least one pixel has its exact
  // colour, so blended edge pixels do no harm.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  for (int c = 0; c < 4; ++c) {
    QVERIFY2(colours.contains(CurveColour(c).rgb() & 0xFFFFFF), qPrintable(CurveColour(c).name()));
  }
}

void PlotTest::batchWritesSvgWithFourCurvesAndTheLegend() {
  QTemporaryDir dir;
  // The upper-case suffix shows that the format is chosen whatever the case of the extension. The
  // SOAs 0 and 20 lead to the "SOA Y = 20 ms" text looked for below.
  const Run run = Headless(
      {StudyFile, dir.filePath("r.txt"), "-soas", "0", "20", "-plot", dir.filePath("g.SVG")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QMap<QString, int> curvesByColour;
  const QString text = ReadSvg(dir.filePath("g.SVG"), curvesByColour);
  // Exactly one curve for each colour: value() gives 0 for a colour that is missing, and a curve
  // split into two polylines would give 2.
  for (int c = 0; c < 4; ++c) QCOMPARE(curvesByColour.value(CurveColour(c).name()), 1);
  for (const char* legend : {"X (single target 1)", "Y (single target 2)", "XY (redundant targets)",
                             "Bound (race model)", "SOA Y = 20 ms"}) {
    QVERIFY2(text.contains(legend), legend);
  }
}

// With -grice the figure gains the Grice bound as a fifth curve, and the Miller bound says
// which it is; -capacityplot writes the capacity figure with one line per subject.
void PlotTest::griceCurveAndCapacityFigure() {
  QTemporaryDir dir;
  const Run run = Headless({StudyFile, dir.filePath("r.txt"), "-grice", "-plot",
                            dir.filePath("g.svg"), "-capacityplot", dir.filePath("c.svg")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QMap<QString, int> groupLines, capacityLines;
  const QString group = ReadSvg(dir.filePath("g.svg"), groupLines);
  // Index 4 is the Grice bound, drawn in addition to the four curves of the plain figure.
  for (int c = 0; c < 5; ++c) QCOMPARE(groupLines.value(CurveColour(c).name()), 1);
  QVERIFY(group.contains("Miller bound (race model, upper)"));
  QVERIFY(group.contains("Grice bound (race model, lower)"));
  const QString capacity = ReadSvg(dir.filePath("c.svg"), capacityLines);
  QVERIFY(capacity.contains("Capacity C(t) of 20 subjects"));
  QVERIFY(capacity.contains("C = 1: unlimited capacity"));
  // Summed over the colours, because the count has to hold however the subjects' lines are
  // coloured.
  int lines = 0;
  for (int n : capacityLines) lines += n;
  QCOMPARE(lines, 20);  // one per subject
}

// A refused analysis must leave a figure from an earlier run alone. A file with known bytes is put
// where the figure would go, and the same bytes must be there afterwards.
void PlotTest::failedAnalysisWritesNoFigure() {
  QTemporaryDir dir;
  QFile old(dir.filePath("old.png"));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("an older figure");
  old.close();
  // 150 percentiles: the analysis refuses, the results file is empty, no figure.
  const Run run = Headless(
      {StudyFile, dir.filePath("r.txt"), "-pcts", "150", "-plot", dir.filePath("old.png")});
  // A refused analysis still ends with exit code 0 and tells its reason on standard error, unlike
  // bad figure options, which end with 2.
  QCOMPARE(run.exitCode, 0);
  QVERIFY(run.standardError.startsWith("Sorry, this version can only handle"));
  QFile check(dir.filePath("old.png"));
  QVERIFY(check.open(QIODevice::ReadOnly));
  QCOMPARE(check.readAll(), QByteArray("an older figure"));
  QCOMPARE(QFile(dir.filePath("r.txt")).size(), 0);
}

// Follows one window through success, a new analysis, failure and recovery. The steps build on
// each other: the subject chosen early on must survive the later analyses, the failed one
// included.
void PlotTest::windowSelectorAndRedrawAfterAnalysis() {
  CommandLineState commandLine;
  NoDialogs dialogs;
  MainWindow main(Regional{}, commandLine, dialogs, [](int) {});
  PlotWindow plot(&main, dialogs);
  // The plot window is the last of the six info windows; the others stay null, as this test
  // doesn't open them.
  main.SetInfoWindows({nullptr, nullptr, nullptr, nullptr, nullptr, &plot});

  QVERIFY(plot.Figure->Model().empty);
  main.onPlot();
  QVERIFY(plot.isVisible());

  QFile study(StudyFile);
  QVERIFY(study.open(QIODevice::ReadOnly));
  main.DataBox->setPlainText(QString::fromUtf8(study.readAll()));
  main.onAnalyze();
  // One entry for the group plus 20 subjects. With the group at index 0, index s is subject s.
  QCOMPARE(plot.ComboSubject->count(), 21);
  QCOMPARE(plot.ComboSubject->itemText(0), QString("All subjects (means)"));
  QVERIFY(plot.Figure->Model().title.starts_with("20 subjects (means)"));
  QVERIFY(!plot.Figure->Model().marks.empty());

  plot.ComboSubject->setCurrentIndex(3);
  QVERIFY(plot.Figure->Model().title.starts_with("subject 3 of 20"));
  // Stars belong to the group's test across subjects, so a single subject's figure has none.
  QVERIFY(plot.Figure->Model().marks.empty());
  QCOMPARE(plot.Figure->Model().curves[0].points.size(), 10u);

  // A later analysis with fewer points redraws at once and keeps the subject.
  main.PercentilesEdit->setText("5");
  main.onAnalyze();
  QCOMPARE(plot.ComboSubject->currentIndex(), 3);
  QCOMPARE(plot.Figure->Model().curves[0].points.size(), 5u);

  // After a failed analysis there is nothing to plot, save or print, until the next success.
  main.PercentilesEdit->setText("150");
  main.onAnalyze();
  QCOMPARE(plot.Figure->Message(), QString("The last analysis failed: nothing to plot."));
  QVERIFY(plot.Figure->Model().empty);
  plot.onSaveFigure();
  plot.onPrintFigure();
  // Compares just the last two messages, since the failed analysis may have added its own before
  // them.
  QCOMPARE(dialogs.messages.mid(dialogs.messages.size() - 2),
           QStringList({"No results to save!", "No results to print!"}));
  main.PercentilesEdit->setText("5");
  main.onAnalyze();
  QVERIFY(plot.Figure->Message().isEmpty());
  QCOMPARE(plot.ComboSubject->currentIndex(), 3);

  // Saving from the window: PNG unless the name says SVG.
  QTemporaryDir dir;
  // A name without a suffix: the figure must land in subject3.png.
  dialogs.name = dir.filePath("subject3");
  plot.onSaveFigure();
  QCOMPARE(QImage(dir.filePath("subject3.png")).size(), QSize(1000, 700));
  dialogs.name = dir.filePath("subject3.svg");
  plot.onSaveFigure();
  QVERIFY(QFile(dir.filePath("subject3.svg")).size() > 1000);
}

namespace {

// The analysis of examples/study.txt, as the window runs it.
struct StudyAnalysis {
  CommandLineState commandLine;
  NoDialogs dialogs;
  MainWindow main{Regional{}, commandLine, dialogs, [](int) {}};
  PlotWindow plot{&main, dialogs};
  explicit StudyAnalysis(bool grice, bool vertical = false) {
    main.SetInfoWindows({nullptr, nullptr, nullptr, nullptr, nullptr, &plot});
    QFile study(StudyFile);
    if (study.open(QIODevice::ReadOnly))
      main.DataBox->setPlainText(QString::fromUtf8(study.readAll()));
    // Both menu ticks have to be set before onAnalyze, as they decide what that analysis computes.
    main.GriceBoundItem->setChecked(grice);
    main.VerticalTestItem->setChecked(vertical);
    main.onAnalyze();
  }
};

}  // namespace

// For the group and every subject, with and without the Grice bound, in the window's size
// and a paper's: no marker, no star and no stretch of a curve lies under the legend.
void PlotTest::legendCoversNoCurveMarkerOrStar() {
  for (const bool grice : {false, true}) {
    StudyAnalysis analysis(grice);
    const int subjects = analysis.plot.ComboSubject->count();
    QCOMPARE(subjects, 21);
    // Counts layouts whose legend lies wholly beside the plot area, over both sizes.
    int outside = 0;
    for (int s = 0; s < subjects; ++s) {
      analysis.plot.ComboSubject->setCurrentIndex(s);
      const FigureModel& m = analysis.plot.Figure->Model();
      for (const QRectF area : {QRectF(0, 0, 1000, 700), QRectF(0, 0, 605, 378)}) {
        const FigureLayout layout = LayOutFigure(m, area);
        const QString where =
            QString("grice %1, subject %2, %3 px wide").arg(grice).arg(s).arg(area.width());
        QVERIFY2(area.contains(layout.legend), qPrintable(where));
        if (!layout.plot.intersects(layout.legend)) ++outside;
        for (const FigureCurve& curve : m.curves) {
          for (size_t i = 0; i < curve.points.size(); ++i) {
            const QPointF a = FigurePointAt(m, layout.plot, curve.points[i]);
            // Points get a margin of 4 pixels around the legend, since a marker has a size of its
            // own.
            QVERIFY2(!layout.legend.adjusted(-4, -4, 4, 4).contains(a), qPrintable(where));
            if (i + 1 == curve.points.size()) break;
            const QPointF b = FigurePointAt(m, layout.plot, curve.points[i + 1]);
            // Two points can lie on either side of the legend with the line between them crossing
            // it, so 49 places along each stretch are tested, at 1/50, 2/50 up to 49/50 of the
            // way.
            for (int k = 1; k < 50; ++k)
              QVERIFY2(!layout.legend.contains(a + (b - a) * (k / 50.0)), qPrintable(where));
          }
        }
        for (const FigurePoint& star : m.marks) {
          const QPointF at = FigurePointAt(m, layout.plot, star);
          // Tested 20 pixels above the mark's own place, as y grows downwards.
          QVERIFY2(!layout.legend.contains(QPointF(at.x(), at.y() - 20)), qPrintable(where));
        }
      }
    }
    // Two sizes for each of 21 entries make 42 layouts, so fewer than half of them may put the
    // legend outside.
    QVERIFY(outside < subjects);  // most legends find a free corner
    // Pictures are saved only when the variable names a folder; an ordinary run skips the wait and
    // the files.
    if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
      analysis.plot.ComboSubject->setCurrentIndex(3);
      analysis.plot.show();
      QTest::qWait(200);
      analysis.plot.grab().save(QString::fromLocal8Bit(shots) +
                                QString("/plot-subject3%1.png").arg(grice ? "-grice" : ""));
    }
  }
}

void PlotTest::sizeResolutionAndTitleOfFigureFiles() {
  QTemporaryDir dir;
  // 16 x 10 cm at 300 dpi; both figures take the size and the title.
  Run run = Headless({StudyFile, dir.filePath("r.txt"), "-plot", dir.filePath("g.png"),
                      "-capacityplot", dir.filePath("c.png"), "-plotsize", "16x10cm", "-plotdpi",
                      "300", "-plottitle", "Figure 2"});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  for (const char* name : {"g.png", "c.png"}) {
    const QImage image(dir.filePath(name));
    // 16 / 2.54 * 300 = 1889.8 and 10 / 2.54 * 300 = 1181.1, rounded to whole pixels.
    QCOMPARE(image.size(), QSize(1890, 1181));
    // PNG stores its resolution per metre: 300 / 0.0254 = 11811.02, so the file can't hold 300 dpi
    // exactly.
    QCOMPARE(image.dotsPerMeterX(), 11811);  // 300 dpi
  }
  // Vector files carry the size itself; an empty title draws none.
  run = Headless({StudyFile, dir.filePath("r.txt"), "-plot", dir.filePath("g.svg"), "-plotsize",
                  "6.5x4in", "-plottitle", ""});
  QCOMPARE(run.exitCode, 0);
  QMap<QString, int> lines;
  const QString svg = ReadSvg(dir.filePath("g.svg"), lines);
  // The default title would be here had the empty one been taken for no title given.
  QVERIFY(!svg.contains("20 subjects (means)"));
  QVERIFY(svg.contains("XY (redundant targets)"));
  QFile file(dir.filePath("g.svg"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray head = file.read(2000);
  // Inches come out in millimetres: 6.5 * 25.4 = 165.1 and 4 * 25.4 = 101.6.
  QVERIFY2(head.contains("width=\"165.1mm\" height=\"101.6mm\""), head.constData());
  run = Headless(
      {StudyFile, dir.filePath("r.txt"), "-plot", dir.filePath("g.svg"), "-plottitle", "Figure 2"});
  QVERIFY(ReadSvg(dir.filePath("g.svg"), lines).contains("Figure 2"));
  // Without the options, today's figure.
  run = Headless({StudyFile, dir.filePath("r.txt"), "-plot", dir.filePath("d.png")});
  QCOMPARE(QImage(dir.filePath("d.png")).size(), QSize(1000, 700));
}

void PlotTest::badFigureOptionsStopBeforeAnything() {
  QTemporaryDir dir;
  const QString results = dir.filePath("r.txt");
  struct Row {
    QStringList options;
    QByteArray message;
  };
  // In turn: no unit, a side under 2 cm, an unknown unit, a resolution under 50, a fraction, and
  // two values each allowed alone but too large together, as 100 / 2.54 * 1200 = 47244 pixels a
  // side. Rows with a short message check just the part that quotes the input.
  const Row rows[] = {
      {{"-plotsize", "16x10"},
       "Option -plotsize needs WIDTHxHEIGHT in cm or in, each side from 2 to 100 cm (e.g. "
       "16x10cm), not \"16x10\"."},
      {{"-plotsize", "1x10cm"}, "not \"1x10cm\"."},
      {{"-plotsize", "16x10mm"}, "not \"16x10mm\"."},
      {{"-plotdpi", "30"}, "Option -plotdpi needs a whole number from 50 to 1200, not \"30\"."},
      {{"-plotdpi", "300.5"}, "not \"300.5\"."},
      {{"-plotsize", "100x100cm", "-plotdpi", "1200"},
       "A PNG figure of 47244 x 47244 pixels is too large"},
  };
  for (const Row& row : rows) {
    const Run run =
        Headless(QStringList{StudyFile, results, "-plot", dir.filePath("g.png")} + row.options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.standardError.contains(row.message), run.standardError.constData());
    // Neither file may exist, which shows that the options are checked before the analysis writes
    // its results.
    QVERIFY(!QFile::exists(results));
    QVERIFY(!QFile::exists(dir.filePath("g.png")));
  }
  // Accepted spellings.
  for (const QString size : {"16 x 10 cm", "16,5x10cm", "6.5X4IN", "16\u00D710cm"}) {
    // Spaces, a decimal comma, capital letters and the multiplication sign all have to be
    // understood.
    const Run run =
        Headless({StudyFile, results, "-plot", dir.filePath("g.svg"), "-plotsize", size});
    QVERIFY2(run.exitCode == 0, qPrintable(size + ": " + run.standardError));
  }
}

void PlotTest::saveDialogChoicesAndCaption() {
  StudyAnalysis analysis(false);
  PlotWindow& plot = analysis.plot;
  QVERIFY(plot.windowTitle().startsWith("Plot: CDFs and race-model bound - All subjects"));
  plot.ComboSubject->setCurrentIndex(3);
  // The caption follows both selectors, so it is checked after a change of either one.
  QCOMPARE(plot.windowTitle(), QString("Plot: CDFs and race-model bound - Subject 3"));
  plot.ComboFigure->setCurrentIndex(1);
  QCOMPARE(plot.windowTitle(), QString("Plot: capacity coefficients C(t) - Subject 3"));
  plot.ComboFigure->setCurrentIndex(0);

  QTemporaryDir dir;
  FigureOptions paper;
  paper.widthInches = 8.5 / 2.54;
  paper.heightInches = 6 / 2.54;
  paper.dpi = 600;
  paper.title = "";
  // onSaveFigure gets these options and the name from the dialogs, so both are set before the
  // call.
  analysis.dialogs.figure = paper;
  analysis.dialogs.name = dir.filePath("s3.png");
  plot.onSaveFigure();
  // 8.5 / 2.54 * 600 = 2007.9 and 6 / 2.54 * 600 = 1417.3, rounded.
  QCOMPARE(QImage(dir.filePath("s3.png")).size(), QSize(2008, 1417));
  analysis.dialogs.name = dir.filePath("s3.svg");
  plot.onSaveFigure();
  QMap<QString, int> lines;
  QVERIFY(!ReadSvg(dir.filePath("s3.svg"), lines).contains("subject 3 of 20"));
}

// Analysis > Vertical test adds its section to the report and its figure to the plot window:
// the group's d at each point, the significant points starred, the chosen subject's d too.
void PlotTest::verticalTestFromTheMenuAndItsFigure() {
  StudyAnalysis analysis(false, true);
  QVERIFY(analysis.main.ResultsBox->toPlainText().contains("Vertical test at fixed times"));
  PlotWindow& plot = analysis.plot;
  plot.ComboFigure->setCurrentIndex(2);
  QVERIFY(plot.Figure->ShowsVertical());
  QCOMPARE(plot.windowTitle(), QString("Plot: vertical test d(t) - All subjects (means)"));
  // A reference into the widget, used while the group is selected; after a change of subject the
  // model is fetched again.
  const VerticalFigure& figure = plot.Figure->VerticalModel();
  QVERIFY(!figure.empty);
  QCOMPARE(figure.group.size(), 6u);
  QCOMPARE(figure.marks.size(), 6u);  // examples/study.txt violates at every early point
  plot.ComboSubject->setCurrentIndex(3);
  // Choosing a subject adds that subject's d at the same six points.
  QCOMPARE(plot.Figure->VerticalModel().subject.size(), 6u);
  QTemporaryDir dir;
  analysis.dialogs.name = dir.filePath("d.svg");
  plot.onSaveFigure();
  QMap<QString, int> lines;
  QVERIFY(ReadSvg(dir.filePath("d.svg"), lines).contains("Vertical test: d(t) of 20 subjects"));
  if (const QByteArray shots = qgetenv("QUELLON_SCREENSHOTS"); !shots.isEmpty()) {
    plot.show();
    QTest::qWait(200);
    plot.grab().save(QString::fromLocal8Bit(shots) + "/plot-vertical.png");
  }
  // Unticked, the next analysis has neither.
  analysis.main.VerticalTestItem->setChecked(false);
  // Unticking alone changes nothing checked here; the new analysis is what clears both the section
  // and the figure.
  analysis.main.onAnalyze();
  QVERIFY(!analysis.main.ResultsBox->toPlainText().contains("Vertical test"));
  QVERIFY(plot.Figure->VerticalModel().empty);
}

}  // namespace quellon

// PlotTest has Q_OBJECT in a .cpp file, so the generated moc code is included below, after the
// class is defined.
QTEST_MAIN(quellon::PlotTest)
#include "plot_window_test.moc"
