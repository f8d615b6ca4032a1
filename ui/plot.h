// The plot window: the figure of the last successful analysis, for the group or one subject,
// and saving it as PNG or SVG. Shown without blocking, never destroyed.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "report/figure_model.h"
#include "ui/dialogs.h"

namespace quellon {

// Draws a figure model, scaled to its size.
class FigureView : public QWidget {
 public:
  explicit FigureView(QWidget* parent) : QWidget(parent) {}
  void SetModel(FigureModel model);
  const FigureModel& Model() const { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FigureModel model_;
};

class TFormPlot : public QWidget {
 public:
  TFormPlot(QWidget* mainWindow, Dialogs& dialogs);

  // The results of a new successful analysis; the figure is redrawn at once.
  void SetAnalysis(AnalysisSnapshot snapshot);
  void ShowInFront();

  QComboBox* ComboSubject;
  QPushButton* ButtonSaveFigure;
  FigureView* Figure;

  // Handlers of the selector and the save button.
  void ComboSubjectChange();
  void ButtonSaveFigureClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;  // the figure fills the window

 private:
  QWidget* mainWindow_;
  Dialogs& dialogs_;
  std::optional<AnalysisSnapshot> snapshot_;
  QString saveName_;
  bool placed_ = false;
};

}  // namespace quellon
