/*
 * Tests at each percentile point whether Z tends to lie above the Grice bound across subjects.
 * ComputeGriceBound needs SubjectResults filled first and rebuilds state.Grice, taking the bound
 * from GriceBound for both the means and the paired t.
 */
#include "methods/grice_bound.h"

#include <algorithm>

#include "core/analysis_work.h"
#include "core/group_statistics.h"
#include "core/percentiles.h"

namespace quellon {

namespace {
using Ext = Extended;
}  // namespace

double GriceBound(const AnalysisWork& state, int s, int i) {
  const PointValues& r = state.SubjectResults[s][i];
  return std::min(r.x + RoundShift(state.SOAX), r.y + RoundShift(state.SOAY));
}

void ComputeGriceBound(AnalysisWork& state) {
  GriceTable& g = state.Grice;
  g = GriceTable{};
  const int n = state.NSubjects;
  // One slot more than there are points, since the tables are indexed from 1; slot 0 keeps its
  // zero.
  const size_t size = static_cast<size_t>(state.NPctiles) + 1;
  g.MeanGrice.assign(size, 0.0);
  g.MeanXY.assign(size, 0.0);
  g.t.assign(size, 0.0);
  g.p.assign(size, 0.0);
  g.Significant.assign(size, false);
  for (int i = 1; i <= state.NPctiles; ++i) {
    // Means as the report's means are formed: summed in extended precision, stored as doubles.
    double sumGrice = 0.0, sumZ = 0.0;
    for (int s = 1; s <= n; ++s) {
      sumGrice = static_cast<double>(static_cast<Ext>(sumGrice) + GriceBound(state, s, i));
      sumZ = static_cast<double>(static_cast<Ext>(sumZ) + state.SubjectResults[s][i].xy);
    }
    g.MeanGrice[i] = static_cast<double>(static_cast<Ext>(sumGrice) / n);
    g.MeanXY[i] = static_cast<double>(static_cast<Ext>(sumZ) / n);
    // Taken from the two stored means, not by averaging the subjects' differences, so it agrees
    // with the values in the table.
    const double d = static_cast<double>(static_cast<Ext>(g.MeanXY[i]) - g.MeanGrice[i]);
    g.t[i] = PairedTStatistic(n, d, [&](int s) {
               return static_cast<Ext>(state.SubjectResults[s][i].xy) - GriceBound(state, s, i);
             }).t;
    g.p[i] = n > 1 ? TwoTailedP(n, g.t[i]) : 1.0;
    // The p is two-tailed but only a positive t counts: t = -3 with p = .01 is not marked.
    g.Significant[i] = g.t[i] > 0.0 && n > 1 && g.p[i] < 0.05;
  }
  g.ran = true;
}

}  // namespace quellon
