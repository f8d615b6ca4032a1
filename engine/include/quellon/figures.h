/// \file
/// What the figures of an analysis show, independent of how they are drawn: the CDFs of X, Y,
/// XY and the bound with the violation shaded and the significant points marked, the capacity
/// coefficients, and the vertical test's differences. The program paints them with Qt, the
/// page with SVG, the packages with matplotlib and base graphics.
#pragma once

#include <string>
#include <vector>

#include "quellon/report.h"
#include "quellon/result.h"

namespace quellon {

struct FigurePoint {
  double x;  ///< RT in ms
  double y;  ///< cumulative probability
  friend bool operator==(const FigurePoint&, const FigurePoint&) = default;
};

struct FigureCurve {
  std::string name;  ///< "X", "Y", "XY", "Bound", and "Grice" when asked for
  std::vector<FigurePoint> points;
};

/// A probability interval in which Z lies left of (faster than) the bound, and the polygon
/// between the two curves there: along Z upwards, then along the bound downwards.
struct ShadedBand {
  double pLow, pHigh;
  std::vector<FigurePoint> polygon;
};

struct AxisRange {
  double min, max, step;
  std::vector<double> ticks;
};

struct FigureModel {
  bool empty = true;  ///< nothing analysed yet
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<FigureCurve> curves;  ///< X, Y, XY, Bound (, Grice)
  std::vector<ShadedBand> shaded;
  std::vector<FigurePoint> marks;  ///< significant points, at Z
  AxisRange x{0, 1, 1, {}};
  AxisRange y{0, 1, 0.2, {}};
};

/// subject 0: the group figure (means, with significance marks); 1..N: one subject's figure.
FigureModel BuildFigure(const AnalysisResult& snapshot, int subject,
                        const ReportOptions& options = {});

/// A range covering lo..hi whose ends and ticks are multiples of a round step (1, 2, 2.5 or
/// 5 times a power of ten), with about `ticks` intervals.
AxisRange NiceAxis(double lo, double hi, int ticks = 6);

struct CapacityFigure {
  bool empty = true;  ///< no capacity test in the analysis
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<std::vector<FigurePoint>> subjects;  ///< x: t in ms, y: C(t) > 0
  int highlighted = 0;                             ///< 1..N; 0: none
  AxisRange x{0, 1, 1, {}};
  double yMin = 0.1, yMax = 10;  ///< powers of ten around the curves and 1
  std::vector<double> yTicks;    ///< the powers of ten from yMin to yMax
};

/// The figure of the analysis's capacity test; `highlighted` 0 (none) or a subject.
CapacityFigure BuildCapacityFigure(const AnalysisResult& snapshot, int highlighted,
                                   const ReportOptions& options = {});

struct VerticalFigure {
  bool empty = true;  ///< no vertical test in the analysis
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<FigurePoint> group;    ///< x: mean time (ms), y: mean d
  std::vector<FigurePoint> subject;  ///< the chosen subject's times and d; empty for none
  std::vector<FigurePoint> marks;    ///< group points with p(max) < .05
  AxisRange x{0, 1, 1, {}};
  AxisRange y{-1, 1, 0.5, {}};
};

/// The figure of the analysis's vertical test; `subject` 0 (the group alone) or a subject.
VerticalFigure BuildVerticalFigure(const AnalysisResult& snapshot, int subject,
                                   const ReportOptions& options = {});

}  // namespace quellon
