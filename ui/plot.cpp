/*
 * Shows the figure of one analysis and saves it to a file. SetAnalysis stores the snapshot and
 * refills the subject chooser, ComboSubjectChange builds a model from both, and FigureView keeps
 * that model for painting and for saving. Until a snapshot is set the figure is an empty model and
 * saving is refused.
 */
#include "ui/plot.h"

#include <QFileInfo>
#include <QPainter>
#include <exception>

#include "ui/figure_painter.h"
#include "ui/look.h"

namespace quellon {

void FigureView::SetModel(FigureModel model) {
  model_ = std::move(model);
  update();
}

void FigureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintFigure(painter, model_, QRectF(rect()));
}

TFormPlot::TFormPlot(QWidget* mainWindow, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), mainWindow_(mainWindow), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Plot: CDFs and race-model bound"));
  setFont(MakeFont(Family::Arial, 15));
  SetBackground(this, Cream);
  resize(FigureWidth, FigureHeight + 44);

  ComboSubject = new QComboBox(this);
  ComboSubject->setGeometry(10, 8, 240, 28);
  ButtonSaveFigure = new QPushButton(QStringLiteral("Save figure..."), this);
  ButtonSaveFigure->setGeometry(262, 8, 140, 28);
  Figure = new FigureView(this);
  Figure->setGeometry(0, 44, FigureWidth, FigureHeight);
  ComboSubject->addItem(QStringLiteral("All subjects (means)"));

  // Connected after the first entry is added, because adding to an empty combo box changes its
  // current index and would already call the handler.
  connect(ComboSubject, &QComboBox::currentIndexChanged, this, [this] { ComboSubjectChange(); });
  connect(ButtonSaveFigure, &QPushButton::clicked, this, [this] { ButtonSaveFigureClick(); });
}

void TFormPlot::SetAnalysis(AnalysisSnapshot snapshot) {
  const int keep = ComboSubject->currentIndex();
  snapshot_ = std::move(snapshot);
  {
    // Clearing and refilling change the current index several times; blocking the signals avoids a
    // redraw for each half-filled state.
    const QSignalBlocker block(ComboSubject);
    ComboSubject->clear();
    ComboSubject->addItem(QStringLiteral("All subjects (means)"));
    for (int s = 1; s <= snapshot_->NSubjects(); ++s) {
      ComboSubject->addItem(QStringLiteral("Subject %1").arg(s));
    }
    // Entry 0 is the group and entry s is subject s. If subject 5 was chosen and the new analysis
    // has 3 subjects, the count is 4 and the choice falls back to 0.
    ComboSubject->setCurrentIndex(keep >= 0 && keep < ComboSubject->count() ? keep : 0);
  }
  ComboSubjectChange();
}

void TFormPlot::ComboSubjectChange() {
  const int subject = std::max(ComboSubject->currentIndex(), 0);
  Figure->SetModel(snapshot_ ? BuildFigure(*snapshot_, subject) : FigureModel{});
}

void TFormPlot::ButtonSaveFigureClick() {
  if (!snapshot_) {
    dialogs_.Message(this, QStringLiteral("No results to save!"));
    return;
  }
  std::optional<QString> name = dialogs_.SaveFileName(this, saveName_, QStringLiteral("png"));
  if (!name) return;
  // The extension is added before the existence check, so the overwrite question is about the file
  // that will really be written: "fig" is checked as "fig.png".
  if (QFileInfo(*name).suffix().isEmpty()) *name += QStringLiteral(".png");  // PNG by default
  saveName_ = *name;
  const QFileInfo info(*name);
  if (info.exists() && !info.isDir() &&
      !dialogs_.Confirm(this, QStringLiteral("Do you want to overwrite existing file ") +
                                  info.fileName() + QStringLiteral("?"))) {
    return;
  }
  try {
    SaveFigure(Figure->Model(), *name);
  } catch (const std::exception& e) {
    dialogs_.ErrorReport(this, QString::fromUtf8(e.what()));
  }
}

void TFormPlot::resizeEvent(QResizeEvent*) {
  // The top 44 pixels belong to the controls. The figure keeps a height of at least 100, so in a
  // window 120 high its lower part is cut off.
  Figure->setGeometry(0, 44, width(), std::max(height() - 44, 100));
}

void TFormPlot::ShowInFront() {
  // Centred over the main window the first time only; later calls leave the window where the user
  // moved it.
  if (!placed_ && mainWindow_) {
    const QRect main = mainWindow_->frameGeometry();
    if (main.isValid()) move(main.center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

}  // namespace quellon
