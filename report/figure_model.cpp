/*
 * Converts an analysis into plain drawing data for the group or for one subject: curves, shaded
 * bands, marks, title and axes. BuildFigure picks the rows once, and the curves, the bands and the
 * marks are all read from that choice. While it collects the curves it tracks the smallest and
 * largest time, which NiceAxis then widens to round ends. The bands come last, from a single pass
 * over the points that looks for runs where the bound lies to the right of XY.
 */
#include "quellon/figures.h"

#include "quellon/number_chars.h"

#include "quellon/subject_label.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quellon {

namespace {

// A number in its shortest exact form, with the regional decimal separator.
std::string ShortNumber(double v, const std::string& separator) {
  std::string s = ShortestDouble(v);
  const size_t point = s.find('.');
  if (point != std::string::npos) s.replace(point, 1, separator);
  return s;
}

std::string BaseName(const std::string& path) {
  // Both separators are accepted, so a Windows path is cut correctly on other platforms too.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// x of a polyline through (x_i, p_i) at probability p, between points i and i + 1.
double XAt(double x0, double p0, double x1, double p1, double p) {
  // Equal probabilities would divide by zero, so the left point's x stands in.
  return p1 == p0 ? x0 : x0 + (x1 - x0) * (p - p0) / (p1 - p0);
}

}  // namespace

AxisRange NiceAxis(double lo, double hi, int ticks) {
  // Equal ends, say 300 and 300, become 299 and 301; a zero width would reach log10 below.
  if (!(hi > lo)) {
    lo -= 1.0;
    hi += 1.0;
  }
  // For 212 to 488 with 6 ticks raw is 46 and power is 10; the first factor that reaches 46 is 5,
  // so the step is 50 and the axis runs from 200 to 500.
  const double raw = (hi - lo) / std::max(ticks, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10.0 * power;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (f * power >= raw) {
      step = f * power;
      break;
    }
  }
  AxisRange axis;
  axis.step = step;
  axis.min = std::floor(lo / step) * step;
  axis.max = std::ceil(hi / step) * step;
  // Rounded, because the quotient of two floating-point multiples can fall just under a whole
  // number and lose the last tick. Ticks are then multiplied out from min, so rounding errors do
  // not add up.
  const int count = static_cast<int>(std::lround((axis.max - axis.min) / step));
  for (int k = 0; k <= count; ++k) axis.ticks.push_back(axis.min + k * step);
  return axis;
}

FigureModel BuildFigure(const AnalysisResult& snap, int subject, const ReportOptions& options) {
  FigureModel fig;
  // Subject 0 is the means and N itself is valid, hence the comparison with > and the subject - 1
  // below. Otherwise the model goes back with empty still true.
  if (snap.subjects.empty() || subject < 0 || subject > snap.SubjectCount()) return fig;
  fig.empty = false;
  fig.decimalSeparator = options.decimalSeparator;
  const auto& rows = subject == 0 ? snap.means : snap.subjects[subject - 1];
  const size_t n = rows.size();

  std::string title;
  if (!options.dataFileName.empty()) title = BaseName(options.dataFileName) + ": ";
  if (subject == 0) {
    title.append(std::to_string(snap.SubjectCount())).append(" subjects (means)");
  } else {
    title.append("subject ").append(std::to_string(subject));
    title.append(LabelSuffix(snap.labels, subject));
    title.append(" of ").append(std::to_string(snap.SubjectCount()));
  }
  title.append(", SOA X = ").append(ShortNumber(snap.soaX, options.decimalSeparator));
  title.append(" ms, SOA Y = ").append(ShortNumber(snap.soaY, options.decimalSeparator));
  title.append(" ms");
  fig.title = title;

  const char* names[4] = {"X", "Y", "XY", "Bound"};
  // Runs parallel to names: entry c of both describes the same curve.
  double PointValues::*const fields[4] = {&PointValues::x, &PointValues::y, &PointValues::xy,
                                          &PointValues::bound};
  double lo = INFINITY, hi = -INFINITY;
  for (int c = 0; c < 4; ++c) {
    FigureCurve curve{names[c], {}};
    for (size_t i = 0; i < n; ++i) {
      const double rt = rows[i].*fields[c];
      curve.points.push_back({rt, snap.pcts[i]});
      lo = std::min(lo, rt);
      hi = std::max(hi, rt);
    }
    fig.curves.push_back(std::move(curve));
  }
  // The Grice bound, when it was asked for, as a fifth curve.
  if (snap.grice.ran) {
    const std::vector<double>& grice =
        subject == 0 ? snap.grice.mean : snap.grice.subjects[subject - 1];
    FigureCurve curve{"Grice", {}};
    for (size_t i = 0; i < n && i < grice.size(); ++i) {
      curve.points.push_back({grice[i], snap.pcts[i]});
      lo = std::min(lo, grice[i]);
      hi = std::max(hi, grice[i]);
    }
    fig.curves.push_back(std::move(curve));
  }
  // Without points lo and hi are still infinite, so the default axis stays.
  if (n > 0) fig.x = NiceAxis(lo, hi);
  fig.y = AxisRange{0.0, 1.0, 0.2, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}};

  // Bands where XY < Bound, crossings interpolated linearly between neighbouring points.
  auto z = [&](size_t i) { return rows[i].xy; };
  auto b = [&](size_t i) { return rows[i].bound; };
  // Positive where XY is faster than the bound, which is a violation.
  auto d = [&](size_t i) { return b(i) - z(i); };
  size_t i = 0;
  while (i < n) {
    if (d(i) <= 0) {
      ++i;
      continue;
    }
    ShadedBand band;
    std::vector<FigurePoint> zSide, bSide;
    if (i > 0) {  // entering between i - 1 and i
      // The point before has d at or below zero, so the divisor is positive. With d = -10 at .15
      // and 30 at .25 the crossing lies at .15 + .10 * 10 / 40 = .175.
      const double p =
          snap.pcts[i - 1] + (snap.pcts[i] - snap.pcts[i - 1]) * (-d(i - 1)) / (d(i) - d(i - 1));
      const double x = XAt(z(i - 1), snap.pcts[i - 1], z(i), snap.pcts[i], p);
      band.pLow = p;
      // Both curves are straight between the points and meet here, so one x serves both sides of
      // the polygon.
      zSide.push_back({x, p});
      bSide.push_back({x, p});
    } else {
      band.pLow = snap.pcts[i];
    }
    size_t j = i;
    for (; j < n && d(j) > 0; ++j) {
      zSide.push_back({z(j), snap.pcts[j]});
      bSide.push_back({b(j), snap.pcts[j]});
    }
    if (j < n) {  // leaving between j - 1 and j
      // With d = 30 at .45 and -10 at .55 the crossing lies at .45 + .10 * 30 / 40 = .525.
      const double p =
          snap.pcts[j - 1] + (snap.pcts[j] - snap.pcts[j - 1]) * d(j - 1) / (d(j - 1) - d(j));
      const double x = XAt(z(j - 1), snap.pcts[j - 1], z(j), snap.pcts[j], p);
      band.pHigh = p;
      zSide.push_back({x, p});
      bSide.push_back({x, p});
    } else {
      band.pHigh = snap.pcts[j - 1];
    }
    band.polygon = zSide;
    // The bound's side is appended backwards so that the outline runs round the area instead of
    // crossing itself.
    band.polygon.insert(band.polygon.end(), bSide.rbegin(), bSide.rend());
    fig.shaded.push_back(std::move(band));
    i = j;
  }

  // The significance flags come from the test across subjects, so a single subject's figure gets
  // no marks.
  if (subject == 0) {
    for (size_t k = 0; k < n; ++k) {
      if (snap.significant[k]) fig.marks.push_back({z(k), snap.pcts[k]});
    }
  }
  return fig;
}

}  // namespace quellon
