/*
 * Shows a plan's figure in a separate window and saves it to a file. SetPlan builds the figure and
 * stores it in the view, which both the repaints and Save read, so the file holds the plan on
 * screen.
 */
#include "ui/plan_window.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/text_file.h"
#include "quellon/message_text.h"
#include "ui/figure_painter.h"
#include "ui/plan_painter.h"

namespace quellon {

void PlanFigureView::SetFigure(PlanFigure figure) {
  figure_ = std::move(figure);
  // This only schedules a repaint; paintEvent then draws the stored figure at the view's current
  // size.
  update();
}

void PlanFigureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintPlanFigure(painter, figure_, QRectF(rect()));
}

// Qt::Window gives it a frame of its own although the main window is its parent and deletes it.
PlanWindow::PlanWindow(QWidget* mainWindow, Dialogs& dialogs)
    : QWidget(mainWindow, Qt::Window), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Quellon - plan"));
  auto* layout = new QVBoxLayout(this);
  view_ = new PlanFigureView(this);
  view_->setMinimumSize(500, 350);
  layout->addWidget(view_, 1);
  auto* row = new QHBoxLayout;
  save_ = new QPushButton(QStringLiteral("&Save figure..."), this);
  row->addStretch(1);
  row->addWidget(save_);
  layout->addLayout(row);
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  resize(FigureWidth, FigureHeight + 50);
}

void PlanWindow::SetPlan(const PlanResult& plan, const PlanReportOptions& report) {
  view_->SetFigure(BuildPlanFigure(plan, report));
}

void PlanWindow::Save() {
  const std::optional<QString> name =
      AskSaveName(dialogs_, this, figureName_, QStringLiteral("png"), file_dialogs::SaveFigure);
  if (!name) return;
  // Errors are reported here, with the file's name, so that they do not leave the button's slot
  // and pass through Qt's event loop.
  try {
    const PlanFigure figure = view_->Figure();
    SaveFigure([&](QPainter& p, const QRectF& area) { PaintPlanFigure(p, figure, area); },
               figure.title, name->toStdString());
  } catch (const std::exception& e) {
    dialogs_.ErrorReport(this, QString::fromStdString(MessageFor(e, name->toStdString())));
  }
}

}  // namespace quellon
