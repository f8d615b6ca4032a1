/*
 * Turns the capacity test's curves into a drawable figure: a title, one line per subject, and axes
 * fitted to all the curves together. One pass over the points both copies them and gathers the
 * ranges from which the axes are then set. Without a capacity test or subjects the figure stays
 * marked empty.
 */
#include "quellon/figures.h"

#include "quellon/subject_label.h"

#include <algorithm>
#include <cmath>

namespace quellon {

CapacityFigure BuildCapacityFigure(const AnalysisResult& snap, int highlighted,
                                   const ReportOptions& options) {
  CapacityFigure fig;
  if (!snap.capacity.ran || snap.capacity.subjects.empty()) return fig;
  fig.empty = false;
  fig.decimalSeparator = options.decimalSeparator;
  const int n = static_cast<int>(snap.capacity.subjects.size());
  // A number outside 1..n becomes 0, so the title and the drawing name no subject.
  fig.highlighted = highlighted >= 1 && highlighted <= n ? highlighted : 0;
  fig.title = std::string(snap.capacity.andDesign ? "Capacity C_AND(t) of " : "Capacity C(t) of ") +
              std::to_string(n) + " subjects";
  if (fig.highlighted > 0) {
    fig.title += ", subject " + std::to_string(fig.highlighted);
    fig.title += LabelSuffix(snap.labels, fig.highlighted);
    fig.title += " in bold";
  }
  // The C range starts at 1, so the reference line stays on the axis.
  double lo = INFINITY, hi = -INFINITY, cLo = 1.0, cHi = 1.0;
  for (const CapacitySubject& s : snap.capacity.subjects) {
    std::vector<FigurePoint> points;
    for (const CapacityPoint& p : s.curve) {
      points.push_back({p.t, p.c});
      lo = std::min(lo, p.t);
      hi = std::max(hi, p.t);
      cLo = std::min(cLo, p.c);
      cHi = std::max(cHi, p.c);
    }
    fig.subjects.push_back(std::move(points));
  }
  // Without a single point lo stays above hi, and the default x axis is kept.
  if (lo <= hi) fig.x = NiceAxis(lo, hi);
  // Whole powers of ten around the curves, and never narrower than 1/10 to 10.
  const int low = std::min(-1, static_cast<int>(std::floor(std::log10(cLo))));
  // For curves from 0.3 to 12 the exponents are -1 and 2: an axis from 0.1 to 100 with four ticks.
  const int high = std::max(1, static_cast<int>(std::ceil(std::log10(cHi))));
  fig.yMin = std::pow(10.0, low);
  fig.yMax = std::pow(10.0, high);
  for (int e = low; e <= high; ++e) fig.yTicks.push_back(std::pow(10.0, e));
  return fig;
}

}  // namespace quellon
