/*
 * Draws the distribution figure with a QPainter and writes figures as SVG, PDF or PNG files.
 * PaintFigure asks LayOutFigure for the plot and legend rectangles, then paints frame, shading,
 * curves, stars and legend in that order, later layers covering earlier ones. Sizes derive from
 * one scale, the smaller ratio of the area to the standard figure size, so the same routine serves
 * any size of area. The SaveFigure overloads wrap a model in a paint routine, FigureBytes runs it
 * on the device for the file type, and the finished bytes are saved in one step. The frame, legend
 * and sampling helpers outside the unnamed namespaces take plain geometry and text instead of a
 * FigureModel.
 */
#include "ui/figure_painter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "app/output_files.h"
#include "app/text_file.h"
#include "quellon/figures.h"
#include "quellon/message_text.h"
#include "ui/capacity_painter.h"
#include "ui/look.h"

namespace quellon {

namespace {

// Line style and marker per curve, so the curves stay apart in black and white too.
enum class Marker { Circle, Square, Triangle, Diamond, Cross };
// `width` is the line width at scale 1, and `legend` points to a string literal, so it needs no
// owner.
struct CurveStyle {
  QColor colour;
  Qt::PenStyle line;
  qreal width;
  Marker marker;
  const char* legend;
};

// The position in this table is the curve's index in FigureModel::curves, so reordering rows
// changes which curve gets which look and name. Curves beyond the table's size are not drawn,
// because the painting code caps its count with std::size(Styles).
const CurveStyle Styles[5] = {
    {QColor(31, 119, 180), Qt::SolidLine, 2.0, Marker::Circle, "X (single target 1)"},
    {QColor(44, 160, 44), Qt::DashLine, 2.0, Marker::Square, "Y (single target 2)"},
    {QColor(214, 39, 40), Qt::SolidLine, 3.0, Marker::Triangle, "XY (redundant targets)"},
    {QColor(0, 0, 0), Qt::DashDotLine, 2.0, Marker::Diamond, "Bound (race model)"},
    {QColor(148, 103, 189), Qt::DotLine, 2.5, Marker::Cross, "Grice bound (race model, lower)"},
};

// The stars mark the percentile points of the overall table's "!!": each t-test on its own.
const QString StarLegend = QStringLiteral("significant (p < .05, uncorrected)");

// The legend of curve c; with the Grice bound drawn, the bound is named the Miller bound.
QString Legend(std::size_t c, std::size_t curves) {
  // Index 3 is the bound's row and a count above 4 means that the Grice curve is present, so the
  // two bounds need distinct names. With four curves the table's own "Bound (race model)" is used.
  if (c == 3 && curves > 4) return QStringLiteral("Miller bound (race model, upper)");
  return QString::fromLatin1(Styles[c].legend);
}

// The constant 1 keeps markers visible in small figures: the radius is 5.5 at scale 1 and still
// 3.25 at scale 0.5.
qreal MarkerRadius(qreal scale) {
  return 4.5 * scale + 1;
}

// Where the star of a significant point goes: above its XY point.
QRectF StarBox(QPointF point, qreal scale) {
  // At scale 1 the box is 40 wide, centred on the point, and spans from 38 to 8 units above it,
  // which leaves the point's marker uncovered. LayOutFigure uses the same box to keep the legend
  // off the star.
  return QRectF(point.x() - 20 * scale, point.y() - 38 * scale, 40 * scale, 30 * scale);
}

// Uses the painter's current pen and brush, so the caller sets both first. The cross consists of
// two lines and shows no fill.
void DrawMarker(QPainter& p, Marker marker, QPointF c, qreal r) {
  switch (marker) {
    case Marker::Circle:
      p.drawEllipse(c, r, r);
      break;
    case Marker::Square:
      p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
      break;
    case Marker::Triangle: {
      // The triangle and the diamond reach beyond r, to 1.2 r and 1.3 r, as their pointed shapes
      // would otherwise look smaller than the circle and square.
      const QPointF t[3] = {
          {c.x(), c.y() - 1.2 * r}, {c.x() - r, c.y() + r}, {c.x() + r, c.y() + r}};
      p.drawPolygon(t, 3);
      break;
    }
    case Marker::Diamond: {
      const QPointF d[4] = {{c.x(), c.y() - 1.3 * r},
                            {c.x() + r, c.y()},
                            {c.x(), c.y() + 1.3 * r},
                            {c.x() - r, c.y()}};
      p.drawPolygon(d, 4);
      break;
    }
    case Marker::Cross:
      p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
      p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
      break;
  }
}

}  // namespace

QString TickText(double v, double step, const std::string& separator) {
  // The step decides the decimals, so the labels of one axis share a format: a step of 50 gives
  // none, 0.2 gives ceil(0.699) = 1 and 0.05 gives ceil(1.301) = 2. Subtracting 1e-9 stops a
  // rounding error in log10 from adding a decimal at exact powers of ten. The step must be above
  // zero.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  QString text = QString::number(v, 'f', decimals);
  return text.replace(QLatin1Char('.'), QString::fromStdString(separator));
}

// `curve` must be 0 to 4, since the table is indexed without a check.
QColor CurveColour(int curve) {
  return Styles[curve].colour;
}

QFont FigureFont(FigureText text, qreal scale) {
  // Small figures (a paper's column) keep readable text: at most a quarter smaller.
  scale = std::max(scale, 0.75);
  // At the lower limit of 0.75 the sizes are 15 for the title, 12 for labels and 10 for ticks; at
  // scale 1 they are 20, 16 and 14.
  switch (text) {
    case FigureText::Title:
      return MakeFont(Family::Arial, std::max(10, int(20 * scale)));
    case FigureText::Label:
      return MakeFont(Family::Arial, std::max(9, int(16 * scale)));
    case FigureText::Tick:
      break;
  }
  return MakeFont(Family::Arial, std::max(8, int(14 * scale)));
}

qreal BeginFigure(QPainter& p, const QRectF& area) {
  // This save() is matched by a restore() in EndFigureWithMessage or at the end of the paint
  // routine; each path out of a figure needs exactly one of them.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(area, Qt::white);
  // The smaller ratio makes the contents fit both ways: an area of 500 x 700 against the standard
  // 1000 x 700 gives 0.5, not 1.
  return std::min(area.width() / FigureWidth, area.height() / FigureHeight);
}

void EndFigureWithMessage(QPainter& p, const QRectF& area, qreal scale, const QString& text) {
  p.setFont(FigureFont(FigureText::Title, scale));
  p.setPen(Qt::black);
  p.drawText(area, Qt::AlignCenter, text);
  p.restore();
}

QRectF PlotRect(const QRectF& area, qreal scale) {
  // Leaves room for title, tick labels and axis names. An area of 1000 x 700 at the origin gives a
  // plot from (90, 60) to (970, 620), so 30 units remain on the right and 80 below.
  return QRectF(area.left() + 90 * scale, area.top() + 60 * scale, area.width() - 120 * scale,
                area.height() - 140 * scale);
}

// Turns a line into points close enough for a rectangle test to notice a segment that merely
// passes through. Vertices are always included, and an empty line gives no points.
std::vector<QPointF> SamplePolyline(const QPolygonF& line, qreal step) {
  std::vector<QPointF> points;
  for (qsizetype i = 0; i < line.size(); ++i) {
    points.push_back(line[i]);
    if (i + 1 == line.size()) break;
    const QPointF d = line[i + 1] - line[i];
    // Rounding down makes the gaps at least one step but less than two: a segment of length 5 with
    // step 2 gets n = 2 and one extra point at 2.5. Below two steps in length no point is added.
    const int n = static_cast<int>(std::hypot(d.x(), d.y()) / step);
    for (int k = 1; k < n; ++k) points.push_back(line[i] + d * (qreal(k) / n));
  }
  return points;
}

// May narrow `plot`, so positions computed from it beforehand are stale after the call. The points
// must be in the same coordinates as the plot.
QRectF PlaceLegend(QRectF& plot, const QRectF& area, const QSizeF& size, qreal scale,
                   const std::vector<QPointF>& points, qreal clearance) {
  const qreal margin = 12 * scale;
  // Tried in this order: top left, top right, bottom right, bottom left. The first free corner
  // wins.
  const QPointF corners[] = {
      {plot.left() + margin, plot.top() + margin},
      {plot.right() - margin - size.width(), plot.top() + margin},
      {plot.right() - margin - size.width(), plot.bottom() - margin - size.height()},
      {plot.left() + margin, plot.bottom() - margin - size.height()},
  };
  for (const QPointF& corner : corners) {
    const QRectF box(corner, size);
    // The points are centres of lines and markers; the wider guard box keeps their drawn extent
    // off the legend as well.
    const QRectF guard = box.adjusted(-clearance, -clearance, clearance, clearance);
    if (std::none_of(points.begin(), points.end(),
                     [&](const QPointF& pt) { return guard.contains(pt); }))
      return box;
  }
  // No free corner: the plot gives up room on its right for the legend.
  QRectF box(QPointF(0, 0), size);
  // With scale 1, an area 1000 wide and a legend 300 wide, the box runs from 694 to 994 and the
  // plot's right edge moves to 680.
  box.moveTopRight(QPointF(area.right() - 6 * scale, plot.top()));
  plot.setRight(box.left() - 14 * scale);
  return box;
}

namespace {

qreal LegendRowHeight(qreal scale) {
  return QFontMetricsF(FigureFont(FigureText::Label, scale)).height() + 6 * scale;
}

qreal LegendTextWidth(const std::vector<LegendEntry>& entries, qreal scale) {
  const QFontMetricsF metrics(FigureFont(FigureText::Label, scale));
  qreal width = 0;
  for (const LegendEntry& e : entries) width = std::max(width, metrics.horizontalAdvance(e.text));
  return width;
}

}  // namespace

QSizeF LegendSize(const std::vector<LegendEntry>& entries, qreal scale) {
  // The 70 units are a left margin of 10, a line sample of 40, a gap of 10 and a right margin of
  // 10; the extra height is 5 above and 5 below the rows. DrawLegend places its parts by the same
  // numbers, so change both together.
  return QSizeF(LegendTextWidth(entries, scale) + 70 * scale,
                static_cast<qreal>(entries.size()) * LegendRowHeight(scale) + 10 * scale);
}

void DrawLegend(QPainter& p, const QRectF& box, const std::vector<LegendEntry>& entries,
                qreal scale) {
  const qreal rowH = LegendRowHeight(scale);
  const qreal textW = LegendTextWidth(entries, scale);
  p.setFont(FigureFont(FigureText::Label, scale));
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRect(box);
  // y is the middle of the current row, used for the sample line as well as for the vertically
  // centred text.
  qreal y = box.top() + 5 * scale + rowH / 2;
  const qreal x0 = box.left() + 10 * scale, x1 = x0 + 40 * scale;
  for (const LegendEntry& e : entries) {
    if (e.star) {
      p.setPen(Qt::black);
      p.drawText(QRectF(x0, y - rowH / 2, x1 - x0, rowH), Qt::AlignCenter, QStringLiteral("*"));
    } else {
      p.setPen(e.line);
      p.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    p.setPen(Qt::black);
    p.drawText(QRectF(x1 + 10 * scale, y - rowH / 2, textW + 10, rowH), Qt::AlignVCenter, e.text);
    y += rowH;
  }
}

// Tick positions are already painter coordinates, not data values; the caller converts them. The
// font, pen and brush set here stay on the painter afterwards.
void DrawFigureFrame(QPainter& p, const QRectF& area, const QRectF& plot, qreal scale,
                     const FigureFrame& frame) {
  const QFont titleFont = FigureFont(FigureText::Title, scale);
  const QFont labelFont = FigureFont(FigureText::Label, scale);
  const QFont tickFont = FigureFont(FigureText::Tick, scale);
  // Title.
  p.setPen(Qt::black);
  p.setFont(titleFont);
  p.drawText(QRectF(area.left(), area.top() + 8 * scale, area.width(), 40 * scale),
             Qt::AlignHCenter | Qt::AlignTop, frame.title);

  // Grid, axes and ticks.
  p.setFont(tickFont);
  const QFontMetricsF tickMetrics(tickFont);
  // Each tick draws a pale grid line across the plot, then a black mark and its label outside. The
  // border follows after both loops, so it covers the ends of the grid lines.
  for (const auto& [x, text] : frame.xTicks) {
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 6 * scale));
    p.drawText(QRectF(x - 50, plot.bottom() + 8 * scale, 100, tickMetrics.height()),
               Qt::AlignHCenter | Qt::AlignTop, text);
  }
  for (const auto& [y, text] : frame.yTicks) {
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(plot.left() - 6 * scale, y), QPointF(plot.left(), y));
    p.drawText(QRectF(plot.left() - 70 * scale, y - tickMetrics.height() / 2, 60 * scale,
                      tickMetrics.height()),
               Qt::AlignRight | Qt::AlignVCenter, text);
  }
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  p.setFont(labelFont);
  p.drawText(QRectF(plot.left(), plot.bottom() + 34 * scale, plot.width(), 30 * scale),
             Qt::AlignHCenter | Qt::AlignTop, frame.xLabel);
  // The name of the vertical axis is drawn in a turned coordinate system whose origin lies beside
  // the middle of the plot. After the turn the rectangle's width runs along the plot's height, and
  // restore() returns to normal axes.
  p.save();
  p.translate(area.left() + 22 * scale, plot.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-plot.height() / 2, -12 * scale, plot.height(), 30 * scale), Qt::AlignCenter,
             frame.yLabel);
  p.restore();
}

FigureLayout LayOutFigure(const FigureModel& m, const QRectF& area) {
  FigureLayout layout;
  // Must stay the same formula as in BeginFigure, because PaintFigure draws with that scale into
  // the rectangles computed here.
  const qreal scale = std::min(area.width() / FigureWidth, area.height() / FigureHeight);
  layout.plot = PlotRect(area, scale);
  // A reference, so `at` follows layout.plot. It is called only before PlaceLegend, which may
  // narrow that rectangle.
  const QRectF& plot = layout.plot;
  const qreal r = MarkerRadius(scale);
  const size_t nCurves = std::min<size_t>(m.curves.size(), std::size(Styles));
  auto at = [&](const FigurePoint& fp) { return FigurePointAt(m, plot, fp); };

  // The legend's size, then its place: a corner where it covers no curve, marker or star, or
  // beside the plot.
  const QFontMetricsF lm(FigureFont(FigureText::Label, scale));
  layout.rowHeight = lm.height() + 6 * scale;
  // One row per drawn curve, plus one each for shading and stars when present. PaintFigure draws
  // its legend rows under the same conditions; a row added there alone would run out of the box.
  const int rows =
      static_cast<int>(nCurves) + (m.shaded.empty() ? 0 : 1) + (m.marks.empty() ? 0 : 1);
  // The shading label is the starting minimum of the width, even when nothing is shaded.
  layout.textWidth = lm.horizontalAdvance(QStringLiteral("Z faster than bound"));
  for (size_t c = 0; c < nCurves; ++c)
    layout.textWidth = std::max(layout.textWidth, lm.horizontalAdvance(Legend(c, nCurves)));
  if (!m.marks.empty())
    layout.textWidth = std::max(layout.textWidth, lm.horizontalAdvance(StarLegend));
  const QSizeF legendSize(layout.textWidth + 70 * scale, rows * layout.rowHeight + 10 * scale);
  std::vector<QPointF> occupied;
  for (size_t c = 0; c < nCurves; ++c) {
    QPolygonF line;
    for (const FigurePoint& fp : m.curves[c].points) line << at(fp);
    const std::vector<QPointF> samples = SamplePolyline(line, 2);
    occupied.insert(occupied.end(), samples.begin(), samples.end());
  }
  for (const FigurePoint& fp : m.marks) {
    // Trims the star's box to about the area of the sign itself, 16 x 20 at scale 1, so that empty
    // space around it does not rule out a corner.
    const QRectF star = StarBox(at(fp), scale).adjusted(12 * scale, 10 * scale, -12 * scale, 0);
    occupied.insert(occupied.end(), {star.topLeft(), star.topRight(), star.bottomLeft(),
                                     star.bottomRight(), star.center()});
  }
  // The clearance is the marker radius plus 2, as the samples follow the lines through the marker
  // centres.
  layout.legend = PlaceLegend(layout.plot, area, legendSize, scale, occupied, r + 2);
  return layout;
}

// Maps data linearly into the plot and turns y over, since painter coordinates grow downwards.
// With x from 200 to 600 and a plot 880 wide starting at 90, x = 300 lands at 90 + 0.25 * 880 =
// 310. Each axis needs max different from min, or the division has no usable result.
QPointF FigurePointAt(const FigureModel& m, const QRectF& plot, const FigurePoint& fp) {
  return QPointF(plot.left() + (fp.x - m.x.min) / (m.x.max - m.x.min) * plot.width(),
                 plot.bottom() - (fp.y - m.y.min) / (m.y.max - m.y.min) * plot.height());
}

void PaintFigure(QPainter& p, const FigureModel& m, const QRectF& area) {
  const qreal scale = BeginFigure(p, area);
  // Leaves before any layout, as an empty model offers nothing to place. EndFigureWithMessage
  // performs the restore() for this path.
  if (m.empty) {
    EndFigureWithMessage(p, area, scale, QStringLiteral("No analysis yet: press Analyze first."));
    return;
  }
  const QFont labelFont = FigureFont(FigureText::Label, scale);
  const qreal r = MarkerRadius(scale);
  const size_t nCurves = std::min<size_t>(m.curves.size(), std::size(Styles));
  const FigureLayout layout = LayOutFigure(m, area);
  // The plot comes from the finished layout, so ticks, shading and curves agree even when the
  // legend has narrowed it.
  const QRectF& plot = layout.plot;
  const QRectF& box = layout.legend;
  const qreal rowH = layout.rowHeight;
  const qreal textW = layout.textWidth;
  // The other coordinate is only a filler, because x and y are mapped independently.
  auto toX = [&](double x) { return FigurePointAt(m, plot, {x, m.y.min}).x(); };
  auto toY = [&](double y) { return FigurePointAt(m, plot, {m.x.min, y}).y(); };
  auto at = [&](const FigurePoint& fp) { return FigurePointAt(m, plot, fp); };

  FigureFrame frame{QString::fromStdString(m.title),
                    QStringLiteral("RT (ms)"),
                    QStringLiteral("Cumulative probability"),
                    {},
                    {}};
  for (double t : m.x.ticks)
    frame.xTicks.push_back({toX(t), TickText(t, m.x.step, m.decimalSeparator)});
  for (double t : m.y.ticks)
    frame.yTicks.push_back({toY(t), TickText(t, m.y.step, m.decimalSeparator)});
  DrawFigureFrame(p, area, plot, scale, frame);

  // Where Z is faster than the bound: tinted and hatched, so it shows in black and white.
  for (const ShadedBand& band : m.shaded) {
    QPolygonF polygon;
    for (const FigurePoint& fp : band.polygon) polygon << at(fp);
    p.setPen(Qt::NoPen);
    // Two passes over the same polygon: a transparent tint first, then the hatching over it,
    // without an outline. The legend swatch repeats both brushes and must change with them.
    p.setBrush(QColor(214, 39, 40, 50));
    p.drawPolygon(polygon);
    p.setBrush(QBrush(QColor(150, 20, 20, 140), Qt::BDiagPattern));
    p.drawPolygon(polygon);
  }

  // Curves with their markers.
  for (size_t c = 0; c < nCurves; ++c) {
    const CurveStyle& style = Styles[c];
    QPolygonF line;
    for (const FigurePoint& fp : m.curves[c].points) line << at(fp);
    p.setBrush(Qt::NoBrush);
    // The width stops shrinking at scale 0.6, which keeps dash patterns and line weights
    // distinguishable in small figures.
    p.setPen(QPen(style.colour, style.width * std::max(scale, 0.6), style.line, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPolyline(line);
    p.setPen(QPen(style.colour, 1.5));
    // White filling hides the line inside closed markers; drawing them after the polyline is what
    // makes this work.
    p.setBrush(Qt::white);
    for (const QPointF& pt : line) DrawMarker(p, style.marker, pt, r);
  }

  // Significant points: a star above the XY point.
  p.setPen(Qt::black);
  p.setFont(MakeFont(Family::Arial, std::max(12, int(26 * scale))));
  for (const FigurePoint& fp : m.marks)
    p.drawText(StarBox(at(fp), scale), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("*"));

  // Drawn last and nearly opaque, so the legend stays readable over whatever lies beneath it.
  p.setFont(labelFont);
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRect(box);
  qreal y = box.top() + 5 * scale + rowH / 2;
  const qreal x0 = box.left() + 10 * scale, x1 = x0 + 40 * scale;
  for (size_t c = 0; c < nCurves; ++c) {
    const CurveStyle& s = Styles[c];
    p.setPen(QPen(s.colour, s.width, s.line));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.setPen(QPen(s.colour, 1.5));
    p.setBrush(Qt::white);
    DrawMarker(p, s.marker, QPointF((x0 + x1) / 2, y), r);
    p.setPen(Qt::black);
    p.drawText(QRectF(x1 + 10 * scale, y - rowH / 2, textW + 10, rowH), Qt::AlignVCenter,
               Legend(c, nCurves));
    y += rowH;
  }
  if (!m.shaded.empty()) {
    // A swatch two thirds of a row high, centred on y, so that swatches of neighbouring rows would
    // not touch.
    const QRectF swatch(x0, y - rowH / 3, x1 - x0, 2 * rowH / 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 39, 40, 50));
    p.drawRect(swatch);
    p.setBrush(QBrush(QColor(150, 20, 20, 140), Qt::BDiagPattern));
    p.drawRect(swatch);
    p.setPen(Qt::black);
    p.drawText(QRectF(x1 + 10 * scale, y - rowH / 2, textW + 10, rowH), Qt::AlignVCenter,
               QStringLiteral("Z faster than bound"));
    y += rowH;
  }
  if (!m.marks.empty()) {
    p.setPen(Qt::black);
    p.drawText(QRectF(x0, y - rowH / 2, x1 - x0, rowH), Qt::AlignCenter, QStringLiteral("*"));
    p.drawText(QRectF(x1 + 10 * scale, y - rowH / 2, textW + 10, rowH), Qt::AlignVCenter,
               StarLegend);
  }
  p.restore();
}

void WriteFigureFile(const AnalysisResult& result, const ReportOptions& report,
                     const std::string& fileName, FigureKind kind, const FigureOptions& options) {
  // Within the windowed program an application object already exists, so this block is skipped and
  // its message handler and platform stay as they are.
  if (QGuiApplication::instance() == nullptr) {
    // Fonts need the toolkit's font database; an offscreen platform needs no screen.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Must be set before the QGuiApplication is constructed, because the constructor loads the
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object keeps references to argc and argv, so they have to live as long as it
    // does. Being static, it also serves later figures of the same run.
    static int argc = 1;
    static char name[] = "quellon";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
  // The figure's title names the data file.
  if (kind == FigureKind::Capacity)
    SaveFigure(BuildCapacityFigure(result, 0, report), fileName, options);
  else
    SaveFigure(BuildFigure(result, 0, report), fileName, options);
}

QSizeF FigureArea(const FigureOptions& options) {
  if (options.DefaultSize()) return QSizeF(FigureWidth, FigureHeight);
  // The chosen dpi plays no part here: a width of 5 inches gives 480 units at any resolution.
  // Fonts and spacing therefore depend on the paper size, and dpi changes only the pixels of a
  // PNG.
  return QSizeF(options.widthInches * DefaultFigureDpi, options.heightInches * DefaultFigureDpi);
}

// Runs `paint` exactly once with the same logical area for each type, so a paint routine need not
// know its device. Throws FileError when the pixel image cannot be allocated.
QByteArray FigureBytes(const PaintRoutine& paint, const std::string& title, FigureType type,
                       const FigureOptions& options) {
  // Drawn in units of 1/96 inch; the default is 1000 x 700 of them.
  const QRectF area(QPointF(0, 0), FigureArea(options));
  const bool defaults = options.DefaultSize() && options.dpi == DefaultFigureDpi;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (type == FigureType::Svg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // setSize takes whole numbers, while the view box keeps the exact area, so a fractional size
    // still shows the whole drawing.
    svg.setSize(area.size().toSize());
    svg.setViewBox(area);
    // A chosen size is the file's size in millimetres.
    if (!options.DefaultSize()) svg.setResolution(DefaultFigureDpi);
    svg.setTitle(QString::fromStdString(title));
    svg.setDescription(QStringLiteral("Quellon: a figure of the race model analysis"));
    QPainter painter(&svg);
    paint(painter, area);
    // Ends the drawing while its device still exists and lets the device complete its output into
    // the buffer, which is read at the end.
    painter.end();
  } else if (type == FigureType::Pdf) {
    // A vector page of the figure's size at 96 dots per inch, so it matches the PNG.
    QPdfWriter pdf(&buffer);
    pdf.setResolution(DefaultFigureDpi);
    // A point is 1/72 inch, so 1000 x 700 units become 750 x 525 points. Page size and margins are
    // set before the painter starts, because that is when the first page is laid out.
    pdf.setPageSize(QPageSize(QSizeF(area.width() * 72.0 / 96, area.height() * 72.0 / 96),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QString::fromStdString(title));
    pdf.setCreator(QStringLiteral("Quellon"));
    QPainter painter(&pdf);
    paint(painter, area);
    painter.end();
  } else {
    const auto [width, height] = FigurePixelSize(options);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
      throw FileError("The figure of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels does not fit in memory.");
    image.fill(Qt::white);
    if (!defaults) {
      // The resolution in the file, so that programs place it at its size.
      image.setDotsPerMeterX(static_cast<int>(std::lround(options.dpi / 0.0254)));
      image.setDotsPerMeterY(static_cast<int>(std::lround(options.dpi / 0.0254)));
    }
    QPainter painter(&image);
    // Stretches the logical area over the pixels: 1000 units on an image 2000 pixels wide are
    // drawn at factor 2, with the layout unchanged.
    painter.scale(width / area.width(), height / area.height());
    paint(painter, area);
    painter.end();
    image.save(&buffer, "PNG");
  }
  return buffer.data();
}

void SaveFigure(const PaintRoutine& paint, const std::string& title, const std::string& fileName,
                const FigureOptions& options) {
  // The file name alone selects the format, and an unknown one is refused before anything is
  // drawn.
  const std::optional<FigureType> type = FigureTypeOf(fileName);
  if (!type) throw FileError(UnknownFigureTypeMessage(fileName));
  // Drawn in memory first: the file is written by the one save routine, whole or not at all.
  const QByteArray bytes = FigureBytes(paint, title, *type, options);
  if (bytes.isEmpty())
    throw FileError("Unable to create file " + Quoted(fileName) +
                    ": the figure could not be drawn in memory at this size");
  SaveFileBytes(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The model is taken by value so that the title can be replaced without touching the caller's
// copy. A chosen title replaces the model's even when it is empty, and the result goes both into
// the drawing and into the title stored in SVG and PDF files.
void SaveFigure(FigureModel model, const std::string& fileName, const FigureOptions& options) {
  if (options.title) model.title = *options.title;
  SaveFigure([&](QPainter& p, const QRectF& area) { PaintFigure(p, model, area); }, model.title,
             fileName, options);
}

void SaveFigure(CapacityFigure model, const std::string& fileName, const FigureOptions& options) {
  if (options.title) model.title = *options.title;
  // The lambda refers to the local model, which is still alive because the drawing finishes inside
  // this call.
  SaveFigure([&](QPainter& p, const QRectF& area) { PaintCapacityFigure(p, model, area); },
             model.title, fileName, options);
}

}  // namespace quellon
