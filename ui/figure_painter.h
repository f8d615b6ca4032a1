// The painting routine of the CDF figure, and the figure files of both figures: the same
// drawing for the plot window, PNG, SVG and PDF files and the printer.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/batch_run.h"
#include "app/output_files.h"
#include "quellon/figure_options.h"
#include "quellon/figures.h"

class QPainter;

namespace quellon {

// The curves' colours, in the order X, Y, XY, Bound.
QColor CurveColour(int curve);

void PaintFigure(QPainter& painter, const FigureModel& model, const QRectF& area);

// Where the CDF figure drawn into `area` puts its plot and its legend.
struct FigureLayout {
  QRectF plot;
  QRectF legend;
  qreal rowHeight = 0;  // of a legend entry
  qreal textWidth = 0;  // of the longest legend text
};
FigureLayout LayOutFigure(const FigureModel& model, const QRectF& area);
// A data point's place in the plot rectangle.
QPointF FigurePointAt(const FigureModel& model, const QRectF& plot, const FigurePoint& point);

// The size of figure files, in pixels, unless options choose another.
inline constexpr int FigureWidth = DefaultFigureWidth;
inline constexpr int FigureHeight = DefaultFigureHeight;

// The area a figure is drawn in, in units of 1/96 inch: FigureWidth x FigureHeight, or the
// size the options choose.
QSizeF FigureArea(const FigureOptions& options);

// Starts painting a figure into `area`: saves the painter and fills the area white; the
// figure's scale (1 at FigureWidth x FigureHeight).
qreal BeginFigure(QPainter& painter, const QRectF& area);
// Ends a figure that has nothing to draw with one centred line.
void EndFigureWithMessage(QPainter& painter, const QRectF& area, qreal scale, const QString& text);

// The figures' fonts at a scale.
enum class FigureText { Title, Label, Tick };
QFont FigureFont(FigureText text, qreal scale);

// The plot rectangle of a figure drawn into `area` at `scale` (of FigureWidth x FigureHeight).
QRectF PlotRect(const QRectF& area, qreal scale);

// Device points along a polyline, about `step` apart, its corners included.
std::vector<QPointF> SamplePolyline(const QPolygonF& line, qreal step);

// Where a legend box of `size` goes: inside the plot at the first corner (top left, top right,
// bottom right, bottom left) where it keeps `clearance` from every occupied point (curves
// sampled, markers); when no corner is free, beside the plot on its right, and the plot
// gives up that room (`plot` is narrowed; the caller maps its data again).
QRectF PlaceLegend(QRectF& plot, const QRectF& area, const QSizeF& size, qreal scale,
                   const std::vector<QPointF>& occupied, qreal clearance);

// A legend of lines (or a star) with their texts, in the label font: its size at a scale,
// and the legend drawn into a box of that size (a white box with a grey frame).
struct LegendEntry {
  QString text;
  QPen line;          // the sample line; ignored for a star
  bool star = false;  // a "*" instead of a line
};
QSizeF LegendSize(const std::vector<LegendEntry>& entries, qreal scale);
void DrawLegend(QPainter& painter, const QRectF& box, const std::vector<LegendEntry>& entries,
                qreal scale);

// What both figures draw around their curves: the title, the grid with its ticks at the given
// positions, the frame and the axis labels.
struct FigureFrame {
  QString title;
  QString xLabel;
  QString yLabel;
  std::vector<std::pair<qreal, QString>> xTicks;  // device x and label
  std::vector<std::pair<qreal, QString>> yTicks;  // device y and label
};
void DrawFigureFrame(QPainter& painter, const QRectF& area, const QRectF& plot, qreal scale,
                     const FigureFrame& frame);

// The text of an axis tick at v, with as many decimals as the step needs.
QString TickText(double v, double step, const std::string& separator);

// Paints a figure (of either kind) into an area.
using PaintRoutine = std::function<void(QPainter&, const QRectF&)>;

// The figure as the bytes of a PNG, SVG or PDF file of FigureWidth x FigureHeight, or of the
// size and resolution the options choose.
QByteArray FigureBytes(const PaintRoutine& paint, const std::string& title, FigureType type,
                       const FigureOptions& options = {});

// Writes the figure in the type its name's extension asks for (.png or none: PNG, .svg:
// SVG, .pdf: PDF, in any case) through the program's save routine. FileError when the type
// is unknown or the file cannot be written.
// The options' title, when given, replaces the model's.
void SaveFigure(const PaintRoutine& paint, const std::string& title, const std::string& fileName,
                const FigureOptions& options = {});
void SaveFigure(FigureModel model, const std::string& fileName, const FigureOptions& options = {});
void SaveFigure(CapacityFigure model, const std::string& fileName,
                const FigureOptions& options = {});

// Writes the group figure (the CDFs and bounds, or the capacity coefficients) of the
// analysis just reported. Without a running toolkit (the headless batch run) it starts one
// that draws offscreen and prints nothing.
void WriteFigureFile(const AnalysisResult& result, const ReportOptions& report,
                     const std::string& fileName, FigureKind kind, const FigureOptions& options);

}  // namespace quellon
