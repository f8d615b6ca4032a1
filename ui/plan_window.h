// The plan's figure in a window of its own: power against subjects, a panel per test, and
// saving it as PNG, SVG or PDF. Shown without blocking.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "quellon/plan_report.h"
#include "ui/dialogs.h"

namespace quellon {

class PlanFigureView : public QWidget {
 public:
  explicit PlanFigureView(QWidget* parent) : QWidget(parent) {}
  void SetFigure(PlanFigure figure);
  const PlanFigure& Figure() const { return figure_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlanFigure figure_;
};

class PlanWindow : public QWidget {
 public:
  PlanWindow(QWidget* mainWindow, Dialogs& dialogs);
  void SetPlan(const PlanResult& plan, const PlanReportOptions& report);
  PlanFigureView* View() const { return view_; }
  QPushButton* SaveButton() const { return save_; }

 private:
  void Save();

  Dialogs& dialogs_;
  PlanFigureView* view_;
  QPushButton* save_;
  QString figureName_;
};

}  // namespace quellon
