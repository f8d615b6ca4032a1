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

namespace quellon {

void FigureView::SetModel(FigureModel model) {
  model_ = std::move(model);
  update();
}

void FigureView::SetCapacityModel(CapacityFigure model) {
  capacity_ = std::move(model);
  update();
}

void FigureView::ShowCapacity(bool capacity) {
  showCapacity_ = capacity;
  update();
}

void FigureView::PaintShown(QPainter& painter, const QRectF& area) const {
  if (showCapacity_)
    PaintCapacityFigure(painter, capacity_, area);
  else
    PaintFigure(painter, model_, area);
}

const std::string& FigureView::ShownTitle() const {
  return showCapacity_ ? capacity_.title : model_.title;
}

void FigureView::SetMessage(const QString& message) {
  message_ = message;
  update();
}

void FigureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!message_.isEmpty()) {
    painter.fillRect(rect(), Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, message_);
    return;
  }
  PaintShown(painter, QRectF(rect()));
}

PlotWindow::PlotWindow(QWidget* mainWindow, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), mainWindow_(mainWindow), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Plot: CDFs and race-model bound"));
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
  ComboFigure->addItems({QStringLiteral("CDFs and bounds"), QStringLiteral("Capacity C(t)")});
  Figure = new FigureView(this);
  Figure->setGeometry(0, 44, FigureWidth, FigureHeight);
  ComboSubject->addItem(QStringLiteral("All subjects (means)"));

  connect(ComboSubject, &QComboBox::currentIndexChanged, this, [this] { ComboSubjectChange(); });
  connect(ButtonSaveFigure, &QPushButton::clicked, this, [this] { onSaveFigure(); });
  connect(ButtonPrintFigure, &QPushButton::clicked, this, [this] { onPrintFigure(); });
  connect(ComboFigure, &QComboBox::currentIndexChanged, this,
          [this] { Figure->ShowCapacity(ComboFigure->currentIndex() == 1); });
}

void PlotWindow::SetAnalysisFailed() {
  // The chooser keeps its subject for the next successful analysis.
  snapshot_.reset();
  Figure->SetModel(FigureModel{});
  Figure->SetCapacityModel(CapacityFigure{});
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

void PlotWindow::SetAnalysis(AnalysisSnapshot snapshot) {
  const int keep = ComboSubject->currentIndex();
  snapshot_ = std::move(snapshot);
  {
    const QSignalBlocker block(ComboSubject);
    ComboSubject->clear();
    ComboSubject->addItem(QStringLiteral("All subjects (means)"));
    for (int s = 1; s <= snapshot_->NSubjects(); ++s) {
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
  const int subject = std::max(ComboSubject->currentIndex(), 0);
  Figure->SetModel(snapshot_ ? BuildFigure(*snapshot_, subject) : FigureModel{});
  // The capacity figure shows every subject, the chosen one highlighted.
  Figure->SetCapacityModel(snapshot_ ? BuildCapacityFigure(*snapshot_, subject) : CapacityFigure{});
}

void PlotWindow::onSaveFigure() {
  if (!snapshot_) {
    dialogs_.Message(this, QStringLiteral("No results to save!"));
    return;
  }
  // PNG unless the name ends in .svg; a name without extension gets .png.
  const std::optional<QString> name =
      AskSaveName(dialogs_, this, saveName_, QStringLiteral("png"), file_dialogs::SaveFigure);
  if (!name) return;
  try {
    SaveFigure([this](QPainter& p, const QRectF& area) { Figure->PaintShown(p, area); },
               Figure->ShownTitle(), name->toUtf8().toStdString());
  } catch (const std::exception& e) {
    dialogs_.ErrorReport(this, QString::fromUtf8(e.what()));
  }
}

void PlotWindow::resizeEvent(QResizeEvent*) {
  Figure->setGeometry(0, 44, width(), std::max(height() - 44, 100));
}

void PlotWindow::ShowInFront() {
  ShowInFrontOf(this, mainWindow_, placed_);
}

}  // namespace quellon
