/*
 * Maps the figure's points into the plot rectangle, and from the mapped points finds a place for
 * the legend before anything of the plot is drawn. Painting then runs from back to front: frame,
 * zero line, curves, stars, legend. The legend's entries and the obstacles it avoids are listed by
 * hand, so a new drawn element needs adding to both.
 */
#include "ui/vertical_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "ui/figure_painter.h"
#include "ui/look.h"

namespace quellon {

void PaintVerticalFigure(QPainter& p, const VerticalFigure& m, const QRectF& area) {
  const qreal scale = BeginFigure(p, area);
  if (m.empty) {
    EndFigureWithMessage(p, area, scale,
                         QStringLiteral("No vertical test: tick Analysis > Vertical test and "
                                        "analyze."));
    return;
  }
  QRectF plot = PlotRect(area, scale);
  // Data to painter coordinates; y is turned over because the painter's y grows downwards. Each
  // axis needs max above min, as its span is the divisor. On a y axis from -0.2 to 0.2, d = 0.1
  // lies at 0.3 / 0.4, three quarters of the way up.
  auto at = [&](const FigurePoint& fp) {
    return QPointF(plot.left() + (fp.x - m.x.min) / (m.x.max - m.x.min) * plot.width(),
                   plot.bottom() - (fp.y - m.y.min) / (m.y.max - m.y.min) * plot.height());
  };
  // The legend's entries, then its place where it covers no curve or star.
  std::vector<LegendEntry> legend = {
      {QStringLiteral("mean d over the subjects"), QPen(QColor(214, 39, 40), 3)}};
  if (!m.subject.empty())
    legend.push_back({QStringLiteral("the chosen subject's d"), QPen(QColor(31, 119, 180), 1.5)});
  if (!m.marks.empty()) legend.push_back({QStringLiteral("p(max) < .05, family-wise"), {}, true});
  legend.push_back(
      {QStringLiteral("d = 0: the race model's limit"), QPen(Qt::black, 2, Qt::DashLine)});
  std::vector<QPointF> occupied;
  for (const std::vector<FigurePoint>* points : {&m.group, &m.subject}) {
    QPolygonF line;
    for (const FigurePoint& fp : *points) line << at(fp);
    // Points along the segments count too, since a legend box could fit between two vertices and
    // still cover the line.
    const std::vector<QPointF> samples = SamplePolyline(line, 2);
    occupied.insert(occupied.end(), samples.begin(), samples.end());
  }
  // A star stands above its point: its text box below spans 8 to 38 scaled units up, so the
  // obstacle is put near its middle.
  for (const FigurePoint& fp : m.marks) occupied.push_back(at(fp) - QPointF(0, 25 * scale));
  const QRectF zeroLine(plot.left(), at({0, 0}).y() - 1, plot.width(), 2);
  for (qreal x = zeroLine.left(); x <= zeroLine.right(); x += 4)
    occupied.push_back({x, zeroLine.center().y()});
  const QRectF box = PlaceLegend(plot, area, LegendSize(legend, scale), scale, occupied, 6 * scale);

  FigureFrame frame{QString::fromStdString(m.title),
                    QStringLiteral("t (ms)"),
                    QStringLiteral("d = F_XY - F_X - F_Y (+ catch-trial correction)"),
                    {},
                    {}};
  for (double t : m.x.ticks)
    frame.xTicks.push_back({at({t, m.y.min}).x(), TickText(t, m.x.step, m.decimalSeparator)});
  for (double d : m.y.ticks)
    frame.yTicks.push_back({at({m.x.min, d}).y(), TickText(d, m.y.step, m.decimalSeparator)});
  DrawFigureFrame(p, area, plot, scale, frame);

  // d = 0: the race model's limit; above it the redundant condition is too fast.
  p.setPen(QPen(Qt::black, 2 * std::max(scale, 0.6), Qt::DashLine));
  p.drawLine(QPointF(plot.left(), at({0, 0}).y()), QPointF(plot.right(), at({0, 0}).y()));
  auto curve = [&](const std::vector<FigurePoint>& points, const QColor& colour, qreal width) {
    QPolygonF line;
    for (const FigurePoint& fp : points) line << at(fp);
    // The floor of 0.6 keeps lines visible in a small figure: at scale 0.2 a width of 3 becomes
    // 1.8, not 0.6.
    p.setPen(QPen(colour, width * std::max(scale, 0.6)));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    // The markers are filled white over the finished line, so it does not show through them.
    p.setBrush(Qt::white);
    for (const QPointF& pt : line) p.drawEllipse(pt, 4.5 * scale + 1, 4.5 * scale + 1);
  };
  if (!m.subject.empty()) curve(m.subject, QColor(31, 119, 180), 1.5);
  // Drawn after the subject's curve, so the mean stays on top where they cross.
  curve(m.group, QColor(214, 39, 40), 3.0);
  p.setPen(Qt::black);
  p.setFont(MakeFont(Family::Arial, std::max(12, int(26 * scale))));
  for (const FigurePoint& fp : m.marks) {
    const QPointF pt = at(fp);
    p.drawText(QRectF(pt.x() - 20 * scale, pt.y() - 38 * scale, 40 * scale, 30 * scale),
               Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("*"));
  }

  DrawLegend(p, box, legend, scale);
  p.restore();
}

}  // namespace quellon
