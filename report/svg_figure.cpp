// The report's figures as SVG text: the page's drawing (web/figure.js) in C++, so that a
// report made anywhere holds the same figure.
#include "report/svg_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "quellon/format_fixed.h"
#include "quellon/number_chars.h"
#include "report/html_text.h"

namespace quellon {

namespace {

// The size in drawing units. The Svg constructor spells the same 1000 and 700 in its viewBox and
// background, so a new size must be set there too.
constexpr double W = 1000, H = 700;

// Coordinates have a point whatever decimal separator the report uses, since a comma separates
// numbers in SVG.
std::string N(double v) {
  return FormatFixed(v, 0, 2, ".");
}

// "x,y" of a polygon's or polyline's point list, after a blank where it is not the first.
void AppendPoint(std::string& out, bool blank, double x, double y) {
  if (blank) out += ' ';
  out += N(x);
  out += ',';
  out += N(y);
}

// A tick summed to 0.30000000000000004 is first written as 0.300000, read back as 0.3 and shown as
// "0.3". Anything finer than six decimals is lost.
std::string TickText(double v) {
  // Ticks are round numbers: their shortest text, without the noise of the step's sums.
  return ShortestDouble(std::stod(FormatFixed(v, 0, 6, ".")));
}

// How a curve, its markers and its legend sample look. `dash` is an SVG stroke-dasharray, empty
// for a solid line. A list such as {"#1f77b4", "", 2} uses the second constructor and leaves the
// marker a circle.
struct Style {
  Style() = default;
  Style(std::string c, std::string d, double w, std::string m = "circle")
      : colour(std::move(c)), dash(std::move(d)), width(w), marker(std::move(m)) {}
  std::string colour = "#000000";
  std::string dash;
  double width = 2;
  std::string marker = "circle";
};

// One legend row of three possible kinds. Legend looks at `star` first, then at a non-empty
// `swatch`, and otherwise draws a line sample from `style`; Star and Swatch therefore leave the
// style at its defaults.
struct LegendEntry {
  LegendEntry(Style s, std::string text) : style(std::move(s)), label(std::move(text)) {}
  static LegendEntry Star(std::string text) {
    LegendEntry e({}, std::move(text));
    e.star = true;
    return e;
  }
  static LegendEntry Swatch(std::string colour, std::string text) {
    LegendEntry e({}, std::move(text));
    e.swatch = std::move(colour);
    return e;
  }
  Style style;
  std::string label;
  bool star = false;
  std::string swatch;  // a filled area's colour
};

// Collects one figure as text in `out_`. Frame must come before anything placed in data units, as
// it sets the scales and defines the clip path that curves refer to. Legend comes last, because it
// chooses its corner from the points recorded by the earlier calls and has to lie on top. A figure
// with its own scales may skip Frame and use Text, Line and Raw alone.
class Svg {
 public:
  // The id becomes part of the clip path's name, so figures put on one page need different ids;
  // otherwise a curve could be clipped to another figure's frame.
  Svg(std::string id, const std::string& kind, const std::string& label) : id_(std::move(id)) {
    out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 700\" class=\"figure " +
           kind + "\" role=\"img\" aria-label=\"" + HtmlEscape(label) +
           "\" font-family=\"Liberation Sans, Arial, Helvetica, sans-serif\">\n"
           "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"700\" fill=\"white\"/>\n";
  }

  // The frame of one plot: title, grid, ticks, box and axis labels.
  void Frame(const std::string& title, const AxisRange& x, double yMin, double yMax,
             const std::vector<double>& yTicks, bool logY, const std::string& xLabel,
             const std::string& yLabel, int yDecimals = -1) {
    // The plot area must be set before the grid is drawn, since Px and Py read it. It runs from 95
    // to 970 across and down to 620; without a title it starts at 30 instead of 60 and gains that
    // height.
    left_ = 95, top_ = title.empty() ? 30 : 60, right_ = W - 30, bottom_ = H - 80;
    xMin_ = x.min, xMax_ = x.max, yMin_ = yMin, yMax_ = yMax, logY_ = logY;
    if (!title.empty()) Text(W / 2, 36, title, 21, "middle");
    for (const double t : x.ticks) {
      Line(Px(t), Px(t), top_, bottom_, "#e1e1e1", 1, "");
      Text(Px(t), bottom_ + 22, TickText(t), 14, "middle");
    }
    for (const double t : yTicks) {
      Line(left_, right_, Py(t), Py(t), "#e1e1e1", 1, "");
      // A fixed number of decimals keeps labels alike, such as 0.0 and 1.0 on a probability axis;
      // a negative `yDecimals` asks for the shortest text. The 5 added to y lowers the baseline so
      // that the digits sit level with the grid line.
      Text(left_ - 10, Py(t) + 5, yDecimals >= 0 ? FormatFixed(t, 0, yDecimals, ".") : TickText(t),
           14, "end");
    }
    out_ += "<rect x=\"" + N(left_) + "\" y=\"" + N(top_) + "\" width=\"" + N(right_ - left_) +
            "\" height=\"" + N(bottom_ - top_) +
            "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    Text((left_ + right_) / 2, H - 30, xLabel, 16, "middle");
    const double my = (top_ + bottom_) / 2;
    // The label is turned about its own anchor point, so it stays centred on the plot's height and
    // reads upwards.
    out_ += "<text x=\"24\" y=\"" + N(my) + "\" text-anchor=\"middle\" font-size=\"16\" " +
            "transform=\"rotate(-90 24 " + N(my) + ")\">" + HtmlEscape(yLabel) + "</text>\n";
    // Curves and shaded areas are cut off at the frame by this path. Markers, stars and interval
    // lines do not refer to it and may reach beyond.
    out_ += "<clipPath id=\"" + id_ + "-plot\"><rect x=\"" + N(left_) + "\" y=\"" + N(top_) +
            "\" width=\"" + N(right_ - left_) + "\" height=\"" + N(bottom_ - top_) +
            "\"/></clipPath>\n";
  }

  // Data to drawing units: on an axis from 200 to 600, the value 400 falls at 95 + 0.5 * 875 =
  // 532.5. The two limits must differ, or this divides by zero.
  double Px(double x) const { return left_ + (x - xMin_) / (xMax_ - xMin_) * (right_ - left_); }
  // SVG's y grows downwards, so the height is taken off `bottom_`. On a logarithmic axis from 0.25
  // to 4 the value 1 falls halfway. Values and limits must be above zero there.
  double Py(double y) const {
    const auto ly = [&](double v) { return logY_ ? std::log10(v) : v; };
    return bottom_ - (ly(y) - ly(yMin_)) / (ly(yMax_) - ly(yMin_)) * (bottom_ - top_);
  }

  void Text(double x, double y, const std::string& text, double size, const char* anchor,
            const std::string& cls = "") {
    out_ += "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"" + anchor +
            "\" font-size=\"" + N(size) + "\"" + (cls.empty() ? "" : " class=\"" + cls + "\"") +
            ">" + HtmlEscape(text) + "</text>\n";
  }

  // Takes both x values first, then both y values, and in drawing units; Polyline, Marker and Star
  // take data units and convert them themselves.
  void Line(double x1, double x2, double y1, double y2, const std::string& colour, double width,
            const std::string& dash, const std::string& cls = "") {
    out_ += "<line x1=\"" + N(x1) + "\" x2=\"" + N(x2) + "\" y1=\"" + N(y1) + "\" y2=\"" + N(y2) +
            "\" stroke=\"" + colour + "\" stroke-width=\"" + N(width) + "\"" +
            (dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"") +
            (cls.empty() ? "" : " class=\"" + cls + "\"") + "/>\n";
    // Every line drawn here, the grid included, counts among the points that Legend weighs. Occupy
    // takes its arguments point by point, hence the changed order.
    Occupy(x1, y1, x2, y2);
  }

  void Polyline(const std::vector<FigurePoint>& points, const Style& s, const std::string& cls) {
    if (points.empty()) return;
    out_ += "<polyline points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) out_ += ' ';
      out_ += N(Px(points[i].x)) + "," + N(Py(points[i].y));
      // Records the segment from the previous point, so that the legend avoids the line between
      // points and not just the points.
      if (i > 0) Occupy(Px(points[i - 1].x), Py(points[i - 1].y), Px(points[i].x), Py(points[i].y));
    }
    out_ += "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"" + N(s.width) + "\"" +
            (s.dash.empty() ? "" : " stroke-dasharray=\"" + s.dash + "\"") + " clip-path=\"url(#" +
            id_ + "-plot)\" class=\"" + cls + "\"/>\n";
    // A single point has no segment to record, so its place is noted by itself.
    if (points.size() == 1) occupied_.push_back({Px(points[0].x), Py(points[0].y)});
  }

  // The area is not entered in `occupied_`: the legend may cover a shaded area, but not for free a
  // curve that borders it.
  void Polygon(const std::vector<FigurePoint>& points, const std::string& colour,
               const std::string& cls) {
    out_ += "<polygon points=\"";
    for (std::size_t i = 0; i < points.size(); ++i)
      AppendPoint(out_, i > 0, Px(points[i].x), Py(points[i].y));
    out_ += "\" fill=\"" + colour + "\" fill-opacity=\"0.2\" stroke=\"none\" clip-path=\"url(#" +
            id_ + "-plot)\" class=\"" + cls + "\"/>\n";
  }

  // The white fill hides the curve beneath, so a marker has to be drawn after its curve. An
  // unknown marker name gives a circle.
  void Marker(double x, double y, const Style& s) {
    const double cx = Px(x), cy = Py(y), r = 5;
    const std::string common =
        " fill=\"white\" stroke=\"" + s.colour + "\" stroke-width=\"1.5\" class=\"marker\"/>\n";
    if (s.marker == "square")
      out_ += "<rect x=\"" + N(cx - r) + "\" y=\"" + N(cy - r) + "\" width=\"10\" height=\"10\"" +
              common;
    else if (s.marker == "triangle")
      out_ += "<polygon points=\"" + N(cx) + "," + N(cy - r - 1) + " " + N(cx + r + 1) + "," +
              N(cy + r) + " " + N(cx - r - 1) + "," + N(cy + r) + "\"" + common;
    else if (s.marker == "diamond")
      out_ += "<polygon points=\"" + N(cx) + "," + N(cy - r - 1) + " " + N(cx + r + 1) + "," +
              N(cy) + " " + N(cx) + "," + N(cy + r + 1) + " " + N(cx - r - 1) + "," + N(cy) + "\"" +
              common;
    else if (s.marker == "cross")
      out_ += "<path d=\"M" + N(cx - r) + "," + N(cy - r) + "L" + N(cx + r) + "," + N(cy + r) +
              "M" + N(cx - r) + "," + N(cy + r) + "L" + N(cx + r) + "," + N(cy - r) + "\"" + common;
    else
      out_ += "<circle cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\" r=\"5\"" + common;
    // Nine points, at -5, 0 and 5 in both directions, stand for the marker's area when the legend
    // looks for room.
    for (double dx = -r; dx <= r; dx += r)
      for (double dy = -r; dy <= r; dy += r) occupied_.push_back({cx + dx, cy + dy});
  }

  void Star(double x, double y) {
    // Places the star 12 units above its point, clear of the marker. The 25 points recorded below
    // cover the area around the sign.
    const double cx = Px(x), cy = Py(y) - 12;
    Text(cx, cy + 9, "*", 28, "middle", "star");
    for (double dx = -8; dx <= 8; dx += 4)
      for (double dy = -12; dy <= 4; dy += 4) occupied_.push_back({cx + dx, cy + dy});
  }

  // The legend in the first corner where it covers nothing drawn, else where it covers least.
  void Legend(const std::vector<LegendEntry>& entries) {
    // Text cannot be measured here, so the width is estimated from the longest label's bytes: 22
    // bytes give 82 + 22 * 7.9 = 255.8. A character outside ASCII counts more than once, which
    // only widens the box.
    std::size_t longest = 0;
    for (const LegendEntry& e : entries) longest = std::max(longest, e.label.size());
    const double rowH = 24, width = 82 + static_cast<double>(longest) * 7.9;
    const double height = static_cast<double>(entries.size()) * rowH + 12, m = 10;
    // The order is the preference: top left, top right, bottom right, bottom left.
    const double corners[4][2] = {{left_ + m, top_ + m},
                                  {right_ - m - width, top_ + m},
                                  {right_ - m - width, bottom_ - m - height},
                                  {left_ + m, bottom_ - m - height}};
    std::size_t best = 0, fewest = std::numeric_limits<std::size_t>::max();
    for (std::size_t c = 0; c < 4; ++c) {
      // Counts the recorded points inside the box widened by 3 units on each side, so that the
      // legend does not touch a curve either.
      std::size_t n = 0;
      for (const auto& [ox, oy] : occupied_)
        if (ox >= corners[c][0] - 3 && ox <= corners[c][0] + width + 3 && oy >= corners[c][1] - 3 &&
            oy <= corners[c][1] + height + 3)
          ++n;
      // The strict comparison keeps the earlier corner on a tie, and the largest possible start
      // value makes the first corner always count.
      if (n < fewest) best = c, fewest = n;
      if (n == 0) break;
    }
    const double lx = corners[best][0], ly = corners[best][1];
    out_ += "<g class=\"legend\"><rect x=\"" + N(lx) + "\" y=\"" + N(ly) + "\" width=\"" +
            N(width) + "\" height=\"" + N(height) +
            "\" fill=\"white\" fill-opacity=\"0.92\" stroke=\"#787878\"/>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const LegendEntry& e = entries[i];
      const double y = ly + 18 + static_cast<double>(i) * rowH;
      if (e.star)
        Text(lx + 36, y + 9, "*", 26, "middle");
      else if (!e.swatch.empty())
        out_ += "<rect x=\"" + N(lx + 12) + "\" y=\"" + N(y - 7) +
                "\" width=\"48\" height=\"14\" fill=\"" + e.swatch + "\" fill-opacity=\"0.2\"/>\n";
      else
        out_ += "<line x1=\"" + N(lx + 12) + "\" x2=\"" + N(lx + 60) + "\" y1=\"" + N(y) +
                "\" y2=\"" + N(y) + "\" stroke=\"" + e.style.colour + "\" stroke-width=\"" +
                N(e.style.width) + "\"" +
                (e.style.dash.empty() ? "" : " stroke-dasharray=\"" + e.style.dash + "\"") + "/>\n";
      Text(lx + 72, y + 5, e.label, 15, "start");
    }
    out_ += "</g>\n";
  }

  // Gives direct access to the text for shapes the class has no method for. What is appended this
  // way is not recorded for the legend.
  std::string& Raw() { return out_; }
  std::string Done() { return out_ + "</svg>"; }

 private:
  void Occupy(double x0, double y0, double x1, double y1) {
    // Points lie at most 3 units apart: a segment of 30 units gets 10 steps and 11 points. At
    // least one step is made, so a segment of length zero does not divide by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) / 3)));
    for (int k = 0; k <= steps; ++k)
      occupied_.push_back({x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps});
  }

  std::string id_, out_;
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  double xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
  bool logY_ = false;
  // In drawing units, like the legend's corners they are compared with.
  std::vector<std::pair<double, double>> occupied_;
};

// The curve's name is the key here and in CdfLabel. Any other name falls through to the look and
// the label of the race model bound, so a new kind of curve needs a case in both.
Style CdfStyle(const std::string& name) {
  if (name == "X") return {"#1f77b4", "", 2, "circle"};
  if (name == "Y") return {"#2ca02c", "8 5", 2, "square"};
  if (name == "XY") return {"#d62728", "", 3, "triangle"};
  if (name == "Grice") return {"#9467bd", "2 4", 2.5, "cross"};
  return {"#000000", "10 4 2 4", 2, "diamond"};
}

std::string CdfLabel(const std::string& name, bool grice) {
  if (name == "X") return "X (single target 1)";
  if (name == "Y") return "Y (single target 2)";
  if (name == "XY") return "XY (redundant targets)";
  if (name == "Grice") return "Grice bound (race model, lower)";
  return grice ? "Miller bound (race model, upper)" : "Bound (race model)";
}

}  // namespace

std::string CdfSvg(const FigureModel& m, const std::string& id, const std::string& label) {
  Svg svg(id, "cdf", label);
  svg.Frame(m.title, m.x, m.y.min, m.y.max, m.y.ticks, false, "RT (ms)", "Cumulative probability",
            1);
  // Later elements cover earlier ones, so the shaded areas come first, then curves with their
  // markers, then stars and at last the legend.
  for (const ShadedBand& band : m.shaded) svg.Polygon(band.polygon, "#d62728", "shaded");
  // Found in a pass of its own, because the label of the upper bound depends on it and that curve
  // may stand before the Grice curve in the list.
  bool grice = false;
  for (const FigureCurve& c : m.curves) grice = grice || c.name == "Grice";
  std::vector<LegendEntry> entries;
  for (const FigureCurve& c : m.curves) {
    const Style s = CdfStyle(c.name);
    svg.Polyline(c.points, s, "curve " + c.name);
    for (const FigurePoint& p : c.points) svg.Marker(p.x, p.y, s);
    entries.push_back(LegendEntry(s, CdfLabel(c.name, grice)));
  }
  for (const FigurePoint& p : m.marks) svg.Star(p.x, p.y);
  if (!m.shaded.empty())
    entries.push_back(LegendEntry::Swatch("#d62728", "XY faster than the bound"));
  if (!m.marks.empty()) entries.push_back(LegendEntry::Star("significant (p < .05, uncorrected)"));
  svg.Legend(entries);
  return svg.Done();
}

std::string CapacitySvg(const CapacityFigure& m, const std::string& id, const std::string& label) {
  Svg svg(id, "capacity", label);
  svg.Frame(m.title, m.x, m.yMin, m.yMax, m.yTicks, true, "t (ms)",
            "Capacity coefficient C(t), logarithmic");
  const Style thin{"#1f77b4", "", 1.5}, bold{"#d62728", "", 3}, reference{"#000000", "8 5", 2};
  // `highlighted` counts from 1, and 0 means none. The highlighted subject is left out here and
  // drawn after the reference line, so that it lies on top.
  for (std::size_t i = 0; i < m.subjects.size(); ++i)
    if (static_cast<int>(i) + 1 != m.highlighted)
      svg.Polyline(m.subjects[i], thin, "curve subject");
  // The two ends are given in data units, so the line at C = 1 follows the logarithmic scale.
  svg.Polyline({{m.x.min, 1}, {m.x.max, 1}}, reference, "reference");
  std::vector<LegendEntry> entries{LegendEntry(thin, "each subject's C(t)")};
  if (m.highlighted > 0) {
    svg.Polyline(m.subjects[static_cast<std::size_t>(m.highlighted - 1)], bold,
                 "curve highlighted");
    entries.push_back(LegendEntry(bold, "subject " + std::to_string(m.highlighted)));
  }
  entries.push_back(LegendEntry(reference, "C = 1: unlimited capacity"));
  svg.Legend(entries);
  return svg.Done();
}

std::string VerticalSvg(const VerticalFigure& m, const std::string& id, const std::string& label) {
  Svg svg(id, "vertical", label);
  svg.Frame(m.title, m.x, m.y.min, m.y.max, m.y.ticks, false, "t (ms)",
            "d = F_XY - F_X - F_Y (+ catch-trial correction)");
  const Style group{"#d62728", "", 3}, one{"#1f77b4", "", 1.5}, reference{"#000000", "8 5", 2};
  svg.Polyline({{m.x.min, 0}, {m.x.max, 0}}, reference, "reference");
  // An empty list means that no subject was chosen; the curve and its legend entry are then both
  // left out.
  if (!m.subject.empty()) svg.Polyline(m.subject, one, "curve subject");
  svg.Polyline(m.group, group, "curve group");
  for (const FigurePoint& p : m.group) svg.Marker(p.x, p.y, group);
  for (const FigurePoint& p : m.marks) svg.Star(p.x, p.y);
  std::vector<LegendEntry> entries{LegendEntry(group, "mean d over the subjects")};
  if (!m.subject.empty()) entries.push_back(LegendEntry(one, "the chosen subject's d"));
  if (!m.marks.empty()) entries.push_back(LegendEntry::Star("p(max) < .05, family-wise"));
  entries.push_back(LegendEntry(reference, "d = 0: the race model's limit"));
  svg.Legend(entries);
  return svg.Done();
}

std::string ComparisonSvg(const ComparisonFigure& m, const std::string& id,
                          const std::string& label) {
  Svg svg(id, "comparison", label);
  svg.Frame(m.title, m.x, m.y.min, m.y.max, m.y.ticks, false, "Percentile point",
            "Bound - XY, bias-corrected (ms)");
  const Style reference{"#000000", "8 5", 2};
  svg.Polyline({{m.x.min, 0}, {m.x.max, 0}}, reference, "reference");
  const Style styles[2] = {{"#1f77b4", "", 2.5, "circle"}, {"#d62728", "", 2.5, "circle"}};
  std::vector<LegendEntry> entries;
  // The two series side by side at each point, so that their intervals do not hide each other.
  const double offset = (m.x.max - m.x.min) * 0.006;
  // At most two series are drawn, as there are two styles and two sides to shift to.
  for (std::size_t g = 0; g < m.series.size() && g < 2; ++g) {
    const ComparisonSeries& s = m.series[g];
    // The shift is 0.006 of the axis range, which is 5.25 units of the 875-wide plot whatever the
    // range.
    const double dx = g == 0 ? -offset : offset;
    std::vector<FigurePoint> shifted;
    for (const FigurePoint& p : s.mean) shifted.push_back({p.x + dx, p.y});
    svg.Polyline(shifted, styles[g], "curve");
    // Stops at the shortest of the three lists, so a mean without both limits keeps its place on
    // the curve but gets no interval or marker.
    for (std::size_t k = 0; k < shifted.size() && k < s.low.size() && k < s.high.size(); ++k) {
      svg.Line(svg.Px(shifted[k].x), svg.Px(shifted[k].x), svg.Py(s.low[k]), svg.Py(s.high[k]),
               styles[g].colour, 2, "", "interval");
      svg.Marker(shifted[k].x, shifted[k].y, styles[g]);
    }
    entries.push_back(LegendEntry(styles[g], s.name + ": mean, 95 % interval"));
  }
  for (const FigurePoint& p : m.marks) svg.Star(p.x, p.y);
  entries.push_back(LegendEntry(reference, "0: no violation"));
  if (!m.marks.empty()) entries.push_back(LegendEntry::Star("p(max) < .05, family-wise"));
  svg.Legend(entries);
  return svg.Done();
}

std::string PlanSvg(const PlanFigure& m, const std::string& id, const std::string& label) {
  Svg svg(id, "plan", label);
  svg.Text(W / 2, 32, m.title.empty() ? "Power of the planned tests" : m.title, 21, "middle");
  const std::size_t tests = m.panels.size();
  if (tests == 0) return svg.Done();
  // Up to three panels stand in one row, four make two rows of two, and five or more use three
  // columns. The row count below is rounded up: 5 panels give (5 + 2) / 3 = 2.
  const std::size_t columns = tests <= 3 ? tests : (tests == 4 ? 2 : 3);
  const std::size_t panelRows = (tests + columns - 1) / columns;
  // The 170 units kept free on the right hold the legend, which is drawn by the last loop.
  const double gridRight = W - 170, panelW = (gridRight - 10) / static_cast<double>(columns);
  const double panelH = (H - 50) / static_cast<double>(panelRows);
  static const char* colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                  "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
  // An axis without extent is made one unit wide, as `px` divides by its range.
  const double xMin = m.x.min, xMax = m.x.max > m.x.min ? m.x.max : m.x.min + 1;
  // The different trial counts in order of first appearance, shared by all panels. The position
  // picks the colour, so a count has the same colour in each panel and in the legend.
  std::vector<int> trials;
  for (std::size_t i = 0; i < tests; ++i) {
    const PlanPanel& panel = m.panels[i];
    // Panels fill the rows from left to right: with three columns, i = 3 gives column 0 of row 1.
    const double left = 10 + static_cast<double>(i % columns) * panelW;
    const double top = 50 + static_cast<double>(i / columns) * panelH;
    const double pl = left + 60, pt = top + 30, pr = left + panelW - 15, pb = top + panelH - 55;
    const auto px = [&](double x) { return pl + (x - xMin) / (xMax - xMin) * (pr - pl); };
    // Power runs from 0 to 1, so it needs no range of its own: 0 lies on the bottom edge and 1 on
    // the top edge.
    const auto py = [&](double y) { return pb - y * (pb - pt); };
    // A reference to the figure's own text, so what is appended here and what svg.Text and
    // svg.Line add stay in drawing order.
    std::string& out = svg.Raw();
    out += "<g class=\"panel\" data-test=\"" + HtmlEscape(panel.test) + "\">\n";
    svg.Text((pl + pr) / 2, top + 20, panel.test, 16, "middle");
    for (const double t : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) {
      svg.Line(pl, pr, py(t), py(t), "#e1e1e1", 1, "");
      svg.Text(pl - 6, py(t) + 4, TickText(t), 12, "end");
    }
    for (const double t : m.x.ticks)
      if (t >= xMin && t <= xMax) svg.Text(px(t), pb + 16, TickText(t), 12, "middle");
    out += "<rect x=\"" + N(pl) + "\" y=\"" + N(pt) + "\" width=\"" + N(pr - pl) + "\" height=\"" +
           N(pb - pt) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    svg.Line(pl, pr, py(m.target), py(m.target), "black", 1.5, "8 5", "target");
    svg.Text((pl + pr) / 2, pb + 36, "Subjects", 13, "middle");
    for (std::size_t k = 0; k < panel.curves.size(); ++k) {
      const PlanCurve& curve = panel.curves[k];
      if (std::find(trials.begin(), trials.end(), curve.trials) == trials.end())
        trials.push_back(curve.trials);
      // The remainder keeps the index within the ten colours; an eleventh trial count gets the
      // first colour again, here and in the legend.
      const std::size_t colour =
          static_cast<std::size_t>(std::find(trials.begin(), trials.end(), curve.trials) -
                                   trials.begin()) %
          10;
      out += "<polyline points=\"";
      for (std::size_t j = 0; j < curve.points.size(); ++j)
        AppendPoint(out, j > 0, px(curve.points[j].x), py(curve.points[j].y));
      out += "\" fill=\"none\" stroke=\"" + std::string(colours[colour]) +
             "\" stroke-width=\"2.5\" class=\"curve\" data-trials=\"" +
             std::to_string(curve.trials) + "\"/>\n";
      for (const FigurePoint& p : curve.points)
        out += "<circle cx=\"" + N(px(p.x)) + "\" cy=\"" + N(py(p.y)) + "\" r=\"4\" fill=\"" +
               colours[colour] + "\"/>\n";
    }
    out += "</g>\n";
  }
  // Runs one pass beyond the trial counts for the dashed target line. `target` is true in that
  // pass and keeps `trials[k]` from being read past its end.
  for (std::size_t k = 0; k <= trials.size(); ++k) {
    const double y = 75 + 24 * static_cast<double>(k);
    const bool target = k == trials.size();
    svg.Line(W - 155, W - 120, y, y, target ? "black" : colours[k % 10], 2.5, target ? "8 5" : "");
    // The target is a fraction, shown in whole percent: 0.8 becomes "80 % power".
    svg.Text(W - 112, y + 5,
             target ? FormatFixed(m.target * 100, 0, 0, ".") + " % power"
                    : std::to_string(trials[k]) + " trials",
             14, "start");
  }
  return svg.Done();
}

}  // namespace quellon
