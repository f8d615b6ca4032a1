// What the vertical test's figure shows: the mean difference d of the CDFs at the mean time
// of each point, the significant points starred, the chosen subject's d too, and d = 0.
#pragma once

#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "report/figure_model.h"

namespace quellon {

struct VerticalFigure {
  bool empty = true;  // no vertical test in the analysis
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<FigurePoint> group;    // x: mean time (ms), y: mean d
  std::vector<FigurePoint> subject;  // the chosen subject's times and d; empty for none
  std::vector<FigurePoint> marks;    // group points with p(max) < .05
  AxisRange x{0, 1, 1, {}};
  AxisRange y{-1, 1, 0.5, {}};
};

// The figure of the analysis's vertical test; `subject` 0 (the group alone) or a subject.
VerticalFigure BuildVerticalFigure(const AnalysisResult& snapshot, int subject);

}  // namespace quellon
