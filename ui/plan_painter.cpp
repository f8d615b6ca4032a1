/*
 * Draws a plan's figure as a grid of panels with a shared legend, on whatever painter and area it
 * is given. PaintPlanFigure lays the figure out from the outside in: title, legend at the right,
 * then the remaining space divided into cells, each with its own frame, target line and curves.
 * WritePlanFigureFile builds the figure from a plan and hands the same painting to SaveFigure,
 * first starting a Qt application if none runs. Curve colours go by position, so the panels must
 * list their counts of trials in the same order as the first one, which supplies the legend.
 */
#include "ui/plan_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/figure_painter.h"

namespace quellon {

namespace {

// A colour per count of trials, from few (light) to many (dark), as a sequence reads.
QColor TrialsColour(std::size_t k, std::size_t count) {
  static const QColor Colours[] = {
      {31, 119, 180}, {255, 127, 14},  {44, 160, 44},   {214, 39, 40},  {148, 103, 189},
      {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
  (void)count;
  // The remainder keeps the index inside the palette: with ten colours, k = 10 takes the first one
  // again.
  return Colours[k % std::size(Colours)];
}

}  // namespace

void PaintPlanFigure(QPainter& p, const PlanFigure& m, const QRectF& area) {
  const qreal scale = BeginFigure(p, area);
  // This check must come before the legend is built, which reads the first panel.
  if (m.empty || m.panels.empty()) {
    EndFigureWithMessage(p, area, scale, QStringLiteral("No plan: Analysis > Plan a study..."));
    return;
  }
  // The figure's title, the legend on the right, the panels in a grid in between.
  p.setPen(Qt::black);
  p.setFont(FigureFont(FigureText::Title, scale));
  p.drawText(QRectF(area.left(), area.top() + 8 * scale, area.width(), 40 * scale),
             Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(m.title));
  std::vector<LegendEntry> legend;
  const std::size_t counts = m.panels.front().curves.size();
  for (std::size_t k = 0; k < counts; ++k)
    legend.push_back({QStringLiteral("%1 trials").arg(m.panels.front().curves[k].trials),
                      QPen(TrialsColour(k, counts), 2.5 * std::max(scale, 0.6))});
  legend.push_back({QStringLiteral("80 % power"), QPen(Qt::black, 1.5, Qt::DashLine)});
  // The legend is measured before the grid is placed, because the panels get the width left over
  // beside it.
  const QSizeF legendSize = LegendSize(legend, scale);
  const QRectF legendBox(
      QPointF(area.right() - legendSize.width() - 12 * scale, area.top() + 60 * scale), legendSize);
  const QRectF grid(area.left(), area.top() + 40 * scale,
                    legendBox.left() - area.left() - 8 * scale, area.height() - 40 * scale);
  const int n = static_cast<int>(m.panels.size());
  // Up to three panels share one row, four make two by two, and more go three to a row. The row
  // count rounds up: five panels give (5 + 2) / 3 = 2 rows.
  const int columns = n <= 3 ? n : (n == 4 ? 2 : 3);
  const int rows = (n + columns - 1) / columns;
  const qreal w = grid.width() / columns, h = grid.height() / rows;
  // Text and margins shrink with the cells, but stay between 0.75 and 1 times the figure's scale.
  // At scale 1, a cell ratio of 0.5 gives 0.8, while 0.3 gives 0.48 and is raised to 0.75.
  const qreal panelScale =
      std::min(scale, std::max(0.75 * scale, std::min(w / FigureWidth, h / FigureHeight) * 1.6));
  for (int i = 0; i < n; ++i) {
    const PlanPanel& panel = m.panels[static_cast<std::size_t>(i)];
    const QRectF cell(grid.left() + (i % columns) * w, grid.top() + (i / columns) * h, w, h);
    // The margins hold the frame's texts: 80 units at the left, 16 at the right, 46 above and 66
    // below.
    const QRectF plot(cell.left() + 80 * panelScale, cell.top() + 46 * panelScale,
                      cell.width() - 96 * panelScale, cell.height() - 112 * panelScale);
    const auto toX = [&](double x) {
      return plot.left() + (x - m.x.min) / (m.x.max - m.x.min) * plot.width();
    };
    // Painter coordinates grow downwards, so the value is measured up from the bottom edge. Both
    // axes need a maximum above their minimum, as their span is the divisor.
    const auto toY = [&](double y) {
      return plot.bottom() - (y - m.y.min) / (m.y.max - m.y.min) * plot.height();
    };
    FigureFrame frame{QString::fromStdString(panel.test),
                      QStringLiteral("Subjects"),
                      QStringLiteral("Power"),
                      {},
                      {}};
    for (const double t : m.x.ticks)
      frame.xTicks.push_back({toX(t), TickText(t, m.x.step, m.decimalSeparator)});
    for (const double t : m.y.ticks)
      frame.yTicks.push_back({toY(t), TickText(t, m.y.step, m.decimalSeparator)});
    DrawFigureFrame(p, cell, plot, panelScale, frame);
    p.save();
    // The clip reaches 6 pixels past the plot so that markers on its edge are not halved. It is
    // undone by the restore after the curves, before the next panel is drawn.
    p.setClipRect(plot.adjusted(-6, -6, 6, 6));
    p.setPen(QPen(Qt::black, 1.5 * std::max(panelScale, 0.6), Qt::DashLine));
    p.drawLine(QPointF(plot.left(), toY(m.target)), QPointF(plot.right(), toY(m.target)));
    for (std::size_t k = 0; k < panel.curves.size(); ++k) {
      const QColor colour = TrialsColour(k, panel.curves.size());
      QPolygonF line;
      for (const FigurePoint& fp : panel.curves[k].points) line << QPointF(toX(fp.x), toY(fp.y));
      p.setPen(QPen(colour, 2.5 * std::max(panelScale, 0.6)));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(line);
      p.setBrush(colour);
      const qreal r = 4 * std::max(panelScale, 0.6);
      for (const QPointF& pt : line) p.drawEllipse(pt, r, r);
    }
    p.restore();
  }
  DrawLegend(p, legendBox, legend, scale);
  p.restore();
}

void WritePlanFigureFile(const PlanResult& plan, const PlanReportOptions& report,
                         const std::string& fileName, const FigureOptions& options) {
  // An application already running is used as it is. Otherwise the platform must be set before the
  // application is constructed, and argc and argv are static because Qt keeps using them as long
  // as it lives. The application is static too, so a second call finds it.
  if (QGuiApplication::instance() == nullptr) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quellon";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
  PlanFigure figure = BuildPlanFigure(plan, report);
  // Replacing the title before saving changes both the painted heading and the title passed to
  // SaveFigure.
  if (options.title) figure.title = *options.title;
  SaveFigure([&](QPainter& painter, const QRectF& area) { PaintPlanFigure(painter, figure, area); },
             figure.title, fileName, options);
}

}  // namespace quellon
