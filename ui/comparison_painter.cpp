/*
 * Draws group means with their interval bars against percentile points, on a given painter or into
 * a file. Painting goes over the series twice: first to gather the pixel positions of lines and
 * bars, so that the legend can be placed clear of them, then to draw them over the frame. The file
 * writer makes sure a Qt application exists, builds the figure and passes the same painting
 * function to SaveFigure.
 */
#include "ui/comparison_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui/figure_painter.h"

namespace quellon {

void PaintComparisonFigure(QPainter& p, const ComparisonFigure& m, const QRectF& area) {
  const qreal scale = BeginFigure(p, area);
  if (m.empty || m.series.empty()) {
    EndFigureWithMessage(p, area, scale, QStringLiteral("No comparison."));
    return;
  }
  QRectF plot = PlotRect(area, scale);
  const QColor colours[2] = {QColor(31, 119, 180), QColor(214, 39, 40)};
  std::vector<LegendEntry> legend;
  // The pen width has a floor of 1.5: at scale 0.4 it is 2.5 * 0.6, not 2.5 * 0.4 = 1. Colour and
  // width must stay equal to those of the bars drawn below.
  for (std::size_t g = 0; g < m.series.size(); ++g)
    legend.push_back(
        {QString::fromStdString(m.series[g].name) + QStringLiteral(": mean, 95 % interval"),
         QPen(colours[g % 2], 2.5 * std::max(scale, 0.6))});
  legend.push_back({QStringLiteral("0: no violation"), QPen(Qt::black, 1.5, Qt::DashLine)});
  if (!m.marks.empty()) legend.push_back({QStringLiteral("p(max) < .05"), QPen(), true});
  const auto toX = [&](double x) {
    return plot.left() + (x - m.x.min) / (m.x.max - m.x.min) * plot.width();
  };
  // Pixel y grows downwards, hence the subtraction: with an axis from -20 to 30 on a plot 100
  // high, 0 lies 20 / 50 * 100 = 40 above the bottom edge.
  const auto toY = [&](double y) {
    return plot.bottom() - (y - m.y.min) / (m.y.max - m.y.min) * plot.height();
  };
  // The legend goes where it covers no curve, bar or star.
  std::vector<QPointF> occupied;
  // low and high are read with mean's index, so both need at least as many entries as mean.
  for (const ComparisonSeries& s : m.series) {
    QPolygonF line;
    for (std::size_t k = 0; k < s.mean.size(); ++k) {
      line << QPointF(toX(s.mean[k].x), toY(s.mean[k].y));
      for (const QPointF& pt :
           SamplePolyline(QPolygonF({QPointF(toX(s.mean[k].x), toY(s.low[k])),
                                     QPointF(toX(s.mean[k].x), toY(s.high[k]))}),
                          3))
        occupied.push_back(pt);
    }
    for (const QPointF& pt : SamplePolyline(line, 3)) occupied.push_back(pt);
  }
  for (const FigurePoint& mark : m.marks)
    occupied.push_back({toX(mark.x), plot.top() + 10 * scale});
  const QRectF box = PlaceLegend(plot, area, LegendSize(legend, scale), scale, occupied, 3 * scale);
  FigureFrame frame{QString::fromStdString(m.title),
                    QStringLiteral("Percentile point"),
                    QStringLiteral("Bound - XY, bias-corrected (ms)"),
                    {},
                    {}};
  for (const double t : m.x.ticks)
    frame.xTicks.push_back({toX(t), TickText(t, m.x.step, m.decimalSeparator)});
  for (const double t : m.y.ticks)
    frame.yTicks.push_back({toY(t), TickText(t, m.y.step, m.decimalSeparator)});
  DrawFigureFrame(p, area, plot, scale, frame);
  // The first restore below undoes this save and so lifts the clip before the legend is drawn; the
  // second pops a state that must already be on the painter's stack here.
  p.save();
  p.setClipRect(plot);
  p.setPen(QPen(Qt::black, 1.5 * std::max(scale, 0.6), Qt::DashLine));
  p.drawLine(QPointF(plot.left(), toY(0)), QPointF(plot.right(), toY(0)));
  const qreal offset = 4 * scale;  // the two groups' bars side by side
  for (std::size_t g = 0; g < m.series.size(); ++g) {
    const ComparisonSeries& s = m.series[g];
    // At scale 1 a point at x = 100 gets bars at 96 and 104, whose caps span 92 to 100 and 100 to
    // 108 and so just meet.
    const qreal dx = (g == 0 ? -offset : offset);
    p.setPen(QPen(colours[g % 2], 2.5 * std::max(scale, 0.6)));
    QPolygonF line;
    for (std::size_t k = 0; k < s.mean.size(); ++k) {
      const qreal x = toX(s.mean[k].x) + dx;
      line << QPointF(x, toY(s.mean[k].y));
      p.drawLine(QPointF(x, toY(s.low[k])), QPointF(x, toY(s.high[k])));
      p.drawLine(QPointF(x - 4 * scale, toY(s.low[k])), QPointF(x + 4 * scale, toY(s.low[k])));
      p.drawLine(QPointF(x - 4 * scale, toY(s.high[k])), QPointF(x + 4 * scale, toY(s.high[k])));
    }
    p.drawPolyline(line);
    p.setBrush(colours[g % 2]);
    for (const QPointF& pt : line) p.drawEllipse(pt, 4 * scale, 4 * scale);
  }
  p.setPen(Qt::black);
  p.setFont(FigureFont(FigureText::Title, scale));
  for (const FigurePoint& mark : m.marks)
    p.drawText(QRectF(toX(mark.x) - 20, plot.top() + 2, 40, 30 * scale),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("*"));
  p.restore();
  DrawLegend(p, box, legend, scale);
  p.restore();
}

void WriteComparisonFigureFile(const Comparison& comparison, const ReportOptions& report,
                               const std::string& fileName, const FigureOptions& options) {
  // Qt picks its platform while the application is constructed, so the variable is set first. The
  // application keeps referring to argc and argv, hence static; later calls find the instance and
  // skip this block.
  if (QGuiApplication::instance() == nullptr) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quellon";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
  ComparisonFigure figure = BuildComparisonFigure(comparison, report);
  // Replaced before saving, because both the painting and SaveFigure take the title from figure.
  if (options.title) figure.title = *options.title;
  SaveFigure([&](QPainter& painter, const QRectF& a) { PaintComparisonFigure(painter, figure, a); },
             figure.title, fileName, options);
}

}  // namespace quellon
