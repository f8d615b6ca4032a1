/*
 * Draws the capacity curves in two passes over the same data. The first maps the curves and the C
 * = 1 line to pixels only to learn which places the legend should avoid; the second draws the
 * frame, the clipped curves and last the legend. Both passes use the same two mapping functions,
 * which read the plot rectangle afresh at each call. A figure marked empty gets a message instead,
 * before its ranges are used.
 */
#include "ui/capacity_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/figure_painter.h"
#include "ui/look.h"

namespace quellon {

void PaintCapacityFigure(QPainter& p, const CapacityFigure& m, const QRectF& area) {
  const qreal scale = BeginFigure(p, area);
  if (m.empty) {
    EndFigureWithMessage(p, area, scale,
                         QStringLiteral("No capacity test: tick Analysis > Capacity test and "
                                        "analyze."));
    return;
  }
  QRectF plot = PlotRect(area, scale);
  const double logMin = std::log10(m.yMin), logMax = std::log10(m.yMax);
  // Linear: with a range of 200 to 600, x = 300 lies a quarter of the width from the left. The two
  // ends must differ.
  auto toX = [&](double x) {
    return plot.left() + (x - m.x.min) / (m.x.max - m.x.min) * plot.width();
  };
  // Pixel y grows downwards, hence the subtraction from the bottom. With yMin 0.1 and yMax 10, C =
  // 1 lies halfway up. The limits and c must be above 0 to have a logarithm.
  auto toY = [&](double c) {
    return plot.bottom() - (std::log10(c) - logMin) / (logMax - logMin) * plot.height();
  };
  // The legend's size, then its place: a corner where it covers no curve, or beside the plot.
  std::vector<LegendEntry> legend = {
      {QStringLiteral("each subject's C(t)"), QPen(QColor(31, 119, 180), 1.5)},
      {QStringLiteral("C = 1: unlimited capacity"), QPen(Qt::black, 2, Qt::DashLine)}};
  // Subjects are numbered from 1 here, and 0 means none is highlighted. The entry goes between the
  // two existing ones.
  if (m.highlighted > 0) {
    legend.insert(legend.begin() + 1,
                  {QStringLiteral("subject %1").arg(m.highlighted), QPen(QColor(214, 39, 40), 3)});
  }
  std::vector<QPointF> occupied;
  // Points outside the plot are dropped: the curves are clipped there, so a legend would cover
  // nothing.
  auto occupy = [&](const QPolygonF& line) {
    for (const QPointF& pt : SamplePolyline(line, 2))
      if (plot.contains(pt)) occupied.push_back(pt);
  };
  for (const std::vector<FigurePoint>& subject : m.subjects) {
    QPolygonF line;
    for (const FigurePoint& fp : subject) line << QPointF(toX(fp.x), toY(fp.y));
    occupy(line);
  }
  occupy(QPolygonF({QPointF(plot.left(), toY(1.0)), QPointF(plot.right(), toY(1.0))}));
  // The mapping functions hold plot by reference, so if it is changed here to make room,
  // everything drawn below follows. That is why the polygons above are not reused.
  const QRectF box = PlaceLegend(plot, area, LegendSize(legend, scale), scale, occupied, 3 * scale);

  FigureFrame frame{QString::fromStdString(m.title),
                    QStringLiteral("t (ms)"),
                    QStringLiteral("Capacity coefficient C(t), logarithmic"),
                    {},
                    {}};
  for (double t : m.x.ticks)
    frame.xTicks.push_back({toX(t), TickText(t, m.x.step, m.decimalSeparator)});
  // Logarithmic ticks have no common step, so each value serves as its own step.
  for (double c : m.yTicks) frame.yTicks.push_back({toY(c), TickText(c, c, m.decimalSeparator)});
  DrawFigureFrame(p, area, plot, scale, frame);

  p.save();
  // The clip must be lifted before the legend is drawn, since that may lie beside the plot.
  p.setClipRect(plot);
  // C = 1: an unlimited-capacity independent parallel model.
  p.setPen(QPen(Qt::black, 2 * std::max(scale, 0.6), Qt::DashLine));
  p.drawLine(QPointF(plot.left(), toY(1.0)), QPointF(plot.right(), toY(1.0)));
  auto line = [&](const std::vector<FigurePoint>& points) {
    QPolygonF polyline;
    for (const FigurePoint& fp : points) polyline << QPointF(toX(fp.x), toY(fp.y));
    p.drawPolyline(polyline);
  };
  p.setPen(QPen(QColor(31, 119, 180, 110), 1.0 * std::max(scale, 0.6)));
  for (std::size_t s = 0; s < m.subjects.size(); ++s)
    if (static_cast<int>(s) + 1 != m.highlighted) line(m.subjects[s]);
  // Drawn after the others so that no other curve covers it. The number must not exceed the count
  // of subjects.
  if (m.highlighted > 0) {
    p.setPen(QPen(QColor(214, 39, 40), 3.0 * std::max(scale, 0.6)));
    line(m.subjects[m.highlighted - 1]);
  }
  p.restore();

  DrawLegend(p, box, legend, scale);
  p.restore();
}

}  // namespace quellon
