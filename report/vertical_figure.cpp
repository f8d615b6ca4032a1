/*
 * Turns the vertical test of an analysis into the points, stars and axis ranges of its figure.
 * Each point added also widens the time and d ranges, so the axes are chosen only after the group
 * and the chosen subject are in. Without a test the default model goes back, still marked empty.
 */
#include "quellon/figures.h"

#include <algorithm>
#include <cmath>

#include "quellon/subject_label.h"

namespace quellon {

VerticalFigure BuildVerticalFigure(const AnalysisResult& snap, int subject,
                                   const ReportOptions& options) {
  VerticalFigure fig;
  const VerticalResult& v = snap.vertical;
  if (!v.ran || v.p.empty()) return fig;
  fig.empty = false;
  fig.decimalSeparator = options.decimalSeparator;
  const int n = static_cast<int>(v.d.size());
  fig.title = "Vertical test: d(t) of " + std::to_string(n) + " subjects (means)";
  double tLo = INFINITY, tHi = -INFINITY, dLo = 0, dHi = 0;
  auto take = [&](double t, double d) {
    tLo = std::min(tLo, t);
    tHi = std::max(tHi, t);
    dLo = std::min(dLo, d);
    dHi = std::max(dHi, d);
  };
  for (std::size_t k = 0; k < v.p.size(); ++k) {
    fig.group.push_back({v.meanTime[k], v.meanD[k]});
    take(v.meanTime[k], v.meanD[k]);
    if (v.signVectors > 0 && v.pFwer[k] < 0.05) fig.marks.push_back(fig.group.back());
  }
  // Subjects count from 1, so 0 or a number beyond the data leaves the group alone.
  if (subject >= 1 && subject <= n) {
    const auto s = static_cast<std::size_t>(subject) - 1;
    for (std::size_t k = 0; k < v.p.size(); ++k) {
      fig.subject.push_back({v.times[s][k], v.d[s][k]});
      take(v.times[s][k], v.d[s][k]);
    }
    fig.title += ", subject " + std::to_string(subject) + LabelSuffix(snap.labels, subject);
  }
  // A single time would give an axis of no width: 250 becomes 240 to 260.
  if (tLo == tHi) {
    tLo -= 10;
    tHi += 10;
  }
  fig.x = NiceAxis(tLo, tHi);
  // d = 0 is always in view, with room for the stars above the highest point.
  const double span = std::max(dHi - dLo, 0.05);
  // For d from -0.1 to 0.3 the span is 0.4 and the axis must cover -0.12 to 0.36.
  fig.y = NiceAxis(dLo - 0.05 * span, dHi + 0.15 * span);
  return fig;
}

}  // namespace quellon
