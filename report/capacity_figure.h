// What the capacity figure shows: each subject's capacity coefficient C(t) as a thin line on
// a logarithmic axis, one subject highlighted, and the reference line C = 1.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "report/figure_model.h"

namespace quellon {

struct CapacityFigure {
  bool empty = true;  // no capacity test in the analysis
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<std::vector<FigurePoint>> subjects;  // x: t in ms, y: C(t) > 0
  int highlighted = 0;                             // 1..N; 0: none
  AxisRange x{0, 1, 1, {}};
  double yMin = 0.1, yMax = 10;  // powers of ten around the curves and 1
  std::vector<double> yTicks;    // the powers of ten from yMin to yMax
};

// The figure of the analysis's capacity test; `highlighted` 0 (none) or a subject.
CapacityFigure BuildCapacityFigure(const AnalysisResult& snapshot, int highlighted);

}  // namespace quellon
