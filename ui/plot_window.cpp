/*
 * Shows one of three figures of an analysis snapshot, and prints or saves the one on view. The
 * window keeps the snapshot and builds all three models from it whenever the analysis or the
 * chosen subject changes. The view stores the models with two flags, so switching figures only
 * repaints. Screen, printer and file output all go through PaintShown and so draw the same figure.
 * Without a snapshot, saving and printing are refused and the models are empty.
 */
#include "ui/plot_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <exception>

#include "ui/capacity_painter.h"
#include "ui/figure_painter.h"
#include "ui/info_window.h"
#include "ui/look.h"
#include "ui/printing.h"
#include "ui/vertical_painter.h"

namespace quellon {

// update() only schedules a paint, so setting all three models in a row does not draw a
// half-updated view in between.
void FigureView::SetModel(FigureModel model) {
  model_ = std::move(model);
  update();
}

void FigureView::SetCapacityModel(CapacityFigure model) {
  capacity_ = std::move(model);
  update();
}

void FigureView::SetVerticalModel(VerticalFigure model) {
  vertical_ = std::move(model);
  update();
}

void FigureView::ShowVertical(bool vertical) {
  showVertical_ = vertical;
  update();
}

void FigureView::ShowCapacity(bool capacity) {
  showCapacity_ = capacity;
  update();
}

// The vertical flag is tested first, so it wins when both flags are set; ShownTitle and
// ShowsCapacity follow the same order and have to change with this one.
void FigureView::PaintShown(QPainter& painter, const QRectF& area,
                            const std::optional<std::string>& title) const {
  if (showVertical_) {
    // A copy takes the replacement title, which leaves the stored model and the title on screen as
    // they were.
    VerticalFigure figure = vertical_;
    if (title) figure.title = *title;
    PaintVerticalFigure(painter, figure, area);
  } else if (showCapacity_) {
    CapacityFigure figure = capacity_;
    if (title) figure.title = *title;
    PaintCapacityFigure(painter, figure, area);
  } else {
    FigureModel figure = model_;
    if (title) figure.title = *title;
    PaintFigure(painter, figure, area);
  }
}

const std::string& FigureView::ShownTitle() const {
  return showVertical_ ? vertical_.title : showCapacity_ ? capacity_.title : model_.title;
}

void FigureView::SetMessage(const QString& message) {
  message_ = message;
  update();
}

void FigureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // While a message is set no figure is drawn, whatever the models hold; SetAnalysis clears it
  // with an empty string.
  if (!message_.isEmpty()) {
    painter.fillRect(rect(), Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, message_);
    return;
  }
  PaintShown(painter, QRectF(rect()));
}

PlotWindow::PlotWindow(QWidget* mainWindow, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), mainWindow_(mainWindow), dialogs_(dialogs) {
  setFont(MakeFont(Family::Arial, 15));
  SetBackground(this, Cream);
  resize(FigureWidth, FigureHeight + 44);

  ComboSubject = new QComboBox(this);
  ComboSubject->setGeometry(10, 8, 240, 28);
  ButtonSaveFigure = new QPushButton(QStringLiteral("Save figure..."), this);
  ButtonSaveFigure->setGeometry(262, 8, 140, 28);
  ButtonPrintFigure = new QPushButton(QStringLiteral("Print figure..."), this);
  ButtonPrintFigure->setGeometry(412, 8, 140, 28);
  ComboFigure = new QComboBox(this);
  ComboFigure->setGeometry(564, 8, 200, 28);
  ComboFigure->addItems({QStringLiteral("CDFs and bounds"), QStringLiteral("Capacity C(t)"),
                         QStringLiteral("Vertical test d(t)")});
  Figure = new FigureView(this);
  Figure->setGeometry(0, 44, FigureWidth, FigureHeight);
  // Added before the signals are connected, so this first entry does not run ComboSubjectChange.
  ComboSubject->addItem(QStringLiteral("All subjects (means)"));
  UpdateCaption();

  connect(ComboSubject, &QComboBox::currentIndexChanged, this, [this] { ComboSubjectChange(); });
  connect(ButtonSaveFigure, &QPushButton::clicked, this, [this] { onSaveFigure(); });
  connect(ButtonPrintFigure, &QPushButton::clicked, this, [this] { onPrintFigure(); });
  // Both flags are set on each change, so the one left behind is switched off: index 2 gives
  // capacity false and vertical true, index 0 gives false for both.
  connect(ComboFigure, &QComboBox::currentIndexChanged, this, [this] {
    Figure->ShowCapacity(ComboFigure->currentIndex() == 1);
    Figure->ShowVertical(ComboFigure->currentIndex() == 2);
    UpdateCaption();
  });
}

void PlotWindow::UpdateCaption() {
  QString what;
  if (Figure->ShowsVertical())
    what = QStringLiteral("vertical test d(t)");
  else if (Figure->ShowsCapacity())
    what = QStringLiteral("capacity coefficients C(t)");
  else if (Figure->Model().curves.size() > 4)
    what = QStringLiteral("CDFs, Miller and Grice bounds");
  else
    what = QStringLiteral("CDFs and race-model bound");
  // The two-argument arg() fills both places in one pass, so a percent sign in a subject's label
  // is not taken for a place marker.
  setWindowTitle(QStringLiteral("Plot: %1 - %2").arg(what, ComboSubject->currentText()));
}

void PlotWindow::SetAnalysisFailed() {
  // The chooser keeps its subject for the next successful analysis.
  snapshot_.reset();
  // The models are emptied as well as covered by the message, so the view keeps no curves or
  // titles of the earlier analysis.
  Figure->SetModel(FigureModel{});
  Figure->SetCapacityModel(CapacityFigure{});
  Figure->SetVerticalModel(VerticalFigure{});
  Figure->SetMessage(QStringLiteral("The last analysis failed: nothing to plot."));
}

void PlotWindow::onPrintFigure() {
  if (!snapshot_) {
    dialogs_.Message(this, QStringLiteral("No results to print!"));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Quellon figure"));
  printer.setPageOrientation(QPageLayout::Landscape);
  // A cancelled print dialog ends here without a message; the error report below is only for
  // printing that did not succeed.
  if (!dialogs_.AskPrinter(this, printer)) return;
  if (!PrintFigure(printer,
                   [this](QPainter& p, const QRectF& area) { Figure->PaintShown(p, area); }))
    dialogs_.ErrorReport(this, QStringLiteral("The figure could not be printed."));
}

void PlotWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlotWindow::SetAnalysis(AnalysisResult snapshot) {
  // The choice is kept by position, not by label. With 3 subjects the list has 4 entries, so index
  // 3 is kept while index 5 falls back to 0, the group.
  const int keep = ComboSubject->currentIndex();
  snapshot_ = std::move(snapshot);
  {
    // Without the block, clearing and refilling the list would rebuild the figures at intermediate
    // selections; ComboSubjectChange is called once at the end instead.
    const QSignalBlocker block(ComboSubject);
    ComboSubject->clear();
    ComboSubject->addItem(QStringLiteral("All subjects (means)"));
    for (int s = 1; s <= snapshot_->SubjectCount(); ++s) {
      // Labels are either absent altogether or there is one for each subject: subject s reads
      // labels[s - 1].
      if (snapshot_->labels.empty())
        ComboSubject->addItem(QStringLiteral("Subject %1").arg(s));
      else
        ComboSubject->addItem(QStringLiteral("Subject %1 (%2)")
                                  .arg(s)
                                  .arg(QString::fromStdString(snapshot_->labels[s - 1])));
    }
    ComboSubject->setCurrentIndex(keep >= 0 && keep < ComboSubject->count() ? keep : 0);
  }
  Figure->SetMessage(QString());
  ComboSubjectChange();
}

void PlotWindow::ComboSubjectChange() {
  // The index is also the subject number: 0 is the group, 1 the first subject. No selection (-1)
  // counts as the group.
  const int subject = std::max(ComboSubject->currentIndex(), 0);
  Figure->SetModel(snapshot_ ? BuildFigure(*snapshot_, subject) : FigureModel{});
  // The capacity figure shows every subject, the chosen one highlighted.
  Figure->SetCapacityModel(snapshot_ ? BuildCapacityFigure(*snapshot_, subject) : CapacityFigure{});
  Figure->SetVerticalModel(snapshot_ ? BuildVerticalFigure(*snapshot_, subject) : VerticalFigure{});
  UpdateCaption();
}

void PlotWindow::onSaveFigure() {
  if (!snapshot_) {
    dialogs_.Message(this, QStringLiteral("No results to save!"));
    return;
  }
  // Size, resolution and title first (remembered), then the name: PNG unless it ends in .svg
  // or .pdf; a name without extension gets .png.
  const std::optional<FigureOptions> options =
      dialogs_.AskFigureOptions(this, figureOptions_, QString::fromStdString(Figure->ShownTitle()));
  if (!options) return;
  // Remembered before the name is asked for, so the options survive a cancelled file dialog.
  figureOptions_ = *options;
  const std::optional<QString> name =
      AskSaveName(dialogs_, this, saveName_, QStringLiteral("png"), file_dialogs::SaveFigure);
  if (!name) return;
  try {
    // The title goes both to the painting routine and to SaveFigure, so the drawn title and the
    // one SaveFigure receives are the same.
    const std::string title = options->title.value_or(Figure->ShownTitle());
    SaveFigure(
        [this, &title](QPainter& p, const QRectF& area) { Figure->PaintShown(p, area, title); },
        title, name->toUtf8().toStdString(), *options);
  } catch (const std::exception& e) {
    dialogs_.ErrorReport(this, QString::fromUtf8(MessageFor(e, {}).c_str()));
  }
}

void PlotWindow::resizeEvent(QResizeEvent*) {
  // The top 44 pixels belong to the controls, as in the constructor. The figure is at least 100
  // high: a window 120 high gives 100, not 76, and its lower part is cut off.
  Figure->setGeometry(0, 44, width(), std::max(height() - 44, 100));
}

void PlotWindow::ShowInFront() {
  ShowInFrontOf(this, mainWindow_, placed_);
}

}  // namespace quellon
