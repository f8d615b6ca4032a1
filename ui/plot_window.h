// The plot window: the figure of the last successful analysis, for the group or one subject,
// and saving it as PNG or SVG. Shown without blocking, never destroyed.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "quellon/figure_options.h"
#include "quellon/figures.h"
#include "ui/dialogs.h"

namespace quellon {

// Draws a figure model, scaled to its size.
class FigureView : public QWidget {
 public:
  explicit FigureView(QWidget* parent) : QWidget(parent) {}
  void SetModel(FigureModel model);
  const FigureModel& Model() const { return model_; }
  // The capacity figure, and which of the two is shown.
  void SetCapacityModel(CapacityFigure model);
  const CapacityFigure& CapacityModel() const { return capacity_; }
  void ShowCapacity(bool capacity);
  bool ShowsCapacity() const { return showCapacity_ && !showVertical_; }
  // The vertical test's figure, and whether it is shown.
  void SetVerticalModel(VerticalFigure model);
  const VerticalFigure& VerticalModel() const { return vertical_; }
  void ShowVertical(bool vertical);
  bool ShowsVertical() const { return showVertical_; }
  // Paints what is shown now, for a file or the printer; a title, when given, replaces the
  // figure's own.
  void PaintShown(QPainter& painter, const QRectF& area,
                  const std::optional<std::string>& title = std::nullopt) const;
  const std::string& ShownTitle() const;
  // A line shown in place of a figure; empty: the figure.
  void SetMessage(const QString& message);
  const QString& Message() const { return message_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FigureModel model_;
  CapacityFigure capacity_;
  bool showCapacity_ = false;
  VerticalFigure vertical_;
  bool showVertical_ = false;
  QString message_;
};

class PlotWindow : public QWidget {
 public:
  PlotWindow(QWidget* mainWindow, Dialogs& dialogs);

  // The results of a new successful analysis; the figure is redrawn at once.
  void SetAnalysis(AnalysisResult snapshot);
  // The last analysis failed: no figure, and a line that says so.
  void SetAnalysisFailed();
  void ShowInFront();

  QComboBox* ComboSubject;
  QComboBox* ComboFigure;  // "CDFs and bounds", "Capacity C(t)" or "Vertical test d(t)"
  QPushButton* ButtonSaveFigure;
  QPushButton* ButtonPrintFigure;
  FigureView* Figure;

  // Handlers of the selector and the save button.
  void ComboSubjectChange();
  void onSaveFigure();
  void onPrintFigure();
  // The caption names the figure shown and for whom.
  void UpdateCaption();

 protected:
  void resizeEvent(QResizeEvent* event) override;  // the figure fills the window
  void keyPressEvent(QKeyEvent* event) override;   // Esc closes

 private:
  QWidget* mainWindow_;
  Dialogs& dialogs_;
  std::optional<AnalysisResult> snapshot_;
  QString saveName_;
  FigureOptions figureOptions_;  // the save dialog's last choice of size and title
  bool placed_ = false;
};

}  // namespace quellon
