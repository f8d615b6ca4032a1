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

const char* const Study = QUELLON_SOURCE_DIR "/examples/study.txt";

struct Run {
  int exitCode;
  QByteArray standardError;
};

// The built program without a screen.
Run Headless(const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  process.setProcessEnvironment(env);
  process.start(QUELLON_BINARY, args);
  process.waitForFinished(60000);
  return {process.exitCode(), process.readAllStandardError()};
}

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
    return name;
  }
  std::optional<ImportSettings> AskImportSettings(QWidget*, const QString&, const std::string&,
                                                  const ImportSettings&, const Regional&) override {
    return std::nullopt;
  }
  std::optional<PermutationSettings> AskPermutationSettings(QWidget*,
                                                            const PermutationSettings&) override {
    return std::nullopt;
  }
  std::optional<FigureOptions> AskFigureOptions(QWidget*, const FigureOptions& initial,
                                                const QString&) override {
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
  QStringList strokes{"none"};
  QString text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto stroke = xml.attributes().value("stroke");
      strokes.push_back(stroke.isEmpty() ? strokes.back() : stroke.toString());
      if (xml.name() == QLatin1String("polyline") &&
          xml.attributes().value("points").toString().split(' ', Qt::SkipEmptyParts).size() > 2)
        ++polylines[strokes.back()];
    }
    if (xml.isEndElement()) strokes.pop_back();
    if (xml.isCharacters()) text += xml.text().toString() + "\n";
  }
  if (xml.hasError()) return QStringLiteral("XML error: ") + xml.errorString();
  return text;
}

}  // namespace

class PlotTest : public QObject {
  Q_OBJECT

 private slots:
  void batchWritesPngOfTheRightSizeWithTheCurveColours();
  void batchWritesSvgWithFourCurvesAndTheLegend();
  void failedAnalysisWritesNoFigure();
  void griceCurveAndCapacityFigure();
  void windowSelectorAndRedrawAfterAnalysis();
};

void PlotTest::batchWritesPngOfTheRightSizeWithTheCurveColours() {
  QTemporaryDir dir;
  const Run run = Headless({Study, dir.filePath("r.txt"), "-plot", dir.filePath("group.png")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QImage image(dir.filePath("group.png"));
  QCOMPARE(image.size(), QSize(1000, 700));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  for (int c = 0; c < 4; ++c) {
    QVERIFY2(colours.contains(CurveColour(c).rgb() & 0xFFFFFF), qPrintable(CurveColour(c).name()));
  }
}

void PlotTest::batchWritesSvgWithFourCurvesAndTheLegend() {
  QTemporaryDir dir;
  const Run run =
      Headless({Study, dir.filePath("r.txt"), "-soas", "0", "20", "-plot", dir.filePath("g.SVG")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QMap<QString, int> curvesByColour;
  const QString text = ReadSvg(dir.filePath("g.SVG"), curvesByColour);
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
  const Run run = Headless({Study, dir.filePath("r.txt"), "-grice", "-plot", dir.filePath("g.svg"),
                            "-capacityplot", dir.filePath("c.svg")});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.standardError, QByteArray());
  QMap<QString, int> groupLines, capacityLines;
  const QString group = ReadSvg(dir.filePath("g.svg"), groupLines);
  for (int c = 0; c < 5; ++c) QCOMPARE(groupLines.value(CurveColour(c).name()), 1);
  QVERIFY(group.contains("Miller bound (race model, upper)"));
  QVERIFY(group.contains("Grice bound (race model, lower)"));
  const QString capacity = ReadSvg(dir.filePath("c.svg"), capacityLines);
  QVERIFY(capacity.contains("Capacity C(t) of 20 subjects"));
  QVERIFY(capacity.contains("C = 1: unlimited capacity"));
  int lines = 0;
  for (int n : capacityLines) lines += n;
  QCOMPARE(lines, 20);  // one per subject
}

void PlotTest::failedAnalysisWritesNoFigure() {
  QTemporaryDir dir;
  QFile old(dir.filePath("old.png"));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("an older figure");
  old.close();
  // 150 percentiles: the analysis refuses, the results file is empty, no figure.
  const Run run =
      Headless({Study, dir.filePath("r.txt"), "-pcts", "150", "-plot", dir.filePath("old.png")});
  QCOMPARE(run.exitCode, 0);
  QVERIFY(run.standardError.startsWith("Sorry, this version can only handle"));
  QFile check(dir.filePath("old.png"));
  QVERIFY(check.open(QIODevice::ReadOnly));
  QCOMPARE(check.readAll(), QByteArray("an older figure"));
  QCOMPARE(QFile(dir.filePath("r.txt")).size(), 0);
}

void PlotTest::windowSelectorAndRedrawAfterAnalysis() {
  auto state = std::make_unique<RunState>();
  CommandLineState commandLine;
  NoDialogs dialogs;
  MainWindow main(*state, commandLine, dialogs, [](int) {});
  PlotWindow plot(&main, dialogs);
  main.SetInfoWindows({nullptr, nullptr, nullptr, nullptr, nullptr, &plot});

  QVERIFY(plot.Figure->Model().empty);
  main.onPlot();
  QVERIFY(plot.isVisible());

  QFile study(Study);
  QVERIFY(study.open(QIODevice::ReadOnly));
  main.RichEditData->setPlainText(QString::fromUtf8(study.readAll()));
  main.onAnalyze();
  QCOMPARE(plot.ComboSubject->count(), 21);
  QCOMPARE(plot.ComboSubject->itemText(0), QString("All subjects (means)"));
  QVERIFY(plot.Figure->Model().title.starts_with("20 subjects (means)"));
  QVERIFY(!plot.Figure->Model().marks.empty());

  plot.ComboSubject->setCurrentIndex(3);
  QVERIFY(plot.Figure->Model().title.starts_with("subject 3 of 20"));
  QVERIFY(plot.Figure->Model().marks.empty());
  QCOMPARE(plot.Figure->Model().curves[0].points.size(), 10u);

  // A later analysis with fewer points redraws at once and keeps the subject.
  main.EditNPctiles->setText("5");
  main.onAnalyze();
  QCOMPARE(plot.ComboSubject->currentIndex(), 3);
  QCOMPARE(plot.Figure->Model().curves[0].points.size(), 5u);

  // After a failed analysis there is nothing to plot, save or print, until the next success.
  main.EditNPctiles->setText("150");
  main.onAnalyze();
  QCOMPARE(plot.Figure->Message(), QString("The last analysis failed: nothing to plot."));
  QVERIFY(plot.Figure->Model().empty);
  plot.onSaveFigure();
  plot.onPrintFigure();
  QCOMPARE(dialogs.messages.mid(dialogs.messages.size() - 2),
           QStringList({"No results to save!", "No results to print!"}));
  main.EditNPctiles->setText("5");
  main.onAnalyze();
  QVERIFY(plot.Figure->Message().isEmpty());
  QCOMPARE(plot.ComboSubject->currentIndex(), 3);

  // Saving from the window: PNG unless the name says SVG.
  QTemporaryDir dir;
  dialogs.name = dir.filePath("subject3");
  plot.onSaveFigure();
  QCOMPARE(QImage(dir.filePath("subject3.png")).size(), QSize(1000, 700));
  dialogs.name = dir.filePath("subject3.svg");
  plot.onSaveFigure();
  QVERIFY(QFile(dir.filePath("subject3.svg")).size() > 1000);
}

}  // namespace quellon

QTEST_MAIN(quellon::PlotTest)
#include "plot_window_test.moc"
