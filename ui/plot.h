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
  // A line shown in place of a figure; empty: the figure.
  void SetMessage(const QString& message);
  const QString& Message() const { return message_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FigureModel model_;
  QString message_;
};

class TFormPlot : public QWidget {
 public:
  TFormPlot(QWidget* mainWindow, Dialogs& dialogs);

  // The results of a new successful analysis; the figure is redrawn at once.
  void SetAnalysis(AnalysisSnapshot snapshot);
  // The last analysis failed: no figure, and a line that says so.
  void SetAnalysisFailed();
  void ShowInFront();

  QComboBox* ComboSubject;
  QPushButton* ButtonSaveFigure;
  QPushButton* ButtonPrintFigure;
  FigureView* Figure;

  // Handlers of the selector and the save button.
  void ComboSubjectChange();
  void ButtonSaveFigureClick();
  void ButtonPrintFigureClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;  // the figure fills the window
  void keyPressEvent(QKeyEvent* event) override;   // Esc closes

 private:
  QWidget* mainWindow_;
  Dialogs& dialogs_;
  std::optional<AnalysisSnapshot> snapshot_;
  QString saveName_;
  bool placed_ = false;
};

}  // namespace quellon
