// What the figure of an analysis shows, independent of how it is drawn: the CDF points of
// X, Y, Z ("XY") and the race-model bound, the regions where Z is faster than the bound,
// the significant points and the axis ranges.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

struct FigurePoint {
  double x;  // RT in ms
  double y;  // cumulative probability
  friend bool operator==(const FigurePoint&, const FigurePoint&) = default;
};

struct FigureCurve {
  std::string name;  // "X", "Y", "XY", "Bound", and "Grice" when asked for
  std::vector<FigurePoint> points;
};

// A probability interval in which Z lies left of (faster than) the bound, and the polygon
// between the two curves there: along Z upwards, then along the bound downwards.
struct ShadedBand {
  double pLow, pHigh;
  std::vector<FigurePoint> polygon;
};

struct AxisRange {
  double min, max, step;
  std::vector<double> ticks;
};

struct FigureModel {
  bool empty = true;  // nothing analysed yet
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<FigureCurve> curves;  // X, Y, XY, Bound (, Grice)
  std::vector<ShadedBand> shaded;
  std::vector<FigurePoint> marks;  // significant points, at Z
  AxisRange x{0, 1, 1, {}};
  AxisRange y{0, 1, 0.2, {}};
};

// subject 0: the group figure (means, with significance marks); 1..N: one subject's figure.
FigureModel BuildFigure(const AnalysisResult& snapshot, int subject);

// A range covering lo..hi whose ends and ticks are multiples of a round step (1, 2, 2.5 or
// 5 times a power of ten), with about `ticks` intervals.
AxisRange NiceAxis(double lo, double hi, int ticks = 6);

}  // namespace quellon
