/*
 * Tests at each percentile point whether Z is larger, across subjects, than the smaller of the
 * shifted X and Y. SubjectResults must already be filled, and everything computed lands in
 * state.Grice.
 */
#include "engine/grice_bound.h"

#include <algorithm>

#include "engine/group_statistics.h"
#include "engine/percentiles.h"
#include "engine/run_state.h"

namespace quellon {

namespace {
using Ext = Extended;
}  // namespace

// With X = 300, Y = 280 and rounded shifts of 0 and 50, the result is min(300, 330) = 300.
double GriceBound(const RunState& state, int s, int i) {
  const SubjectPoint& r = state.SubjectResults[s][i];
  return std::min(r.X + RoundShift(state.SOAX), r.Y + RoundShift(state.SOAY));
}

void ComputeGriceBound(RunState& state) {
  GriceResult& g = state.Grice;
  g = GriceResult{};
  const int n = state.NSubjects;
  // Points count from 1, so the extra slot leaves index 0 unused.
  const size_t size = static_cast<size_t>(state.NPctiles) + 1;
  g.MeanGrice.assign(size, 0.0);
  g.MeanZ.assign(size, 0.0);
  g.T.assign(size, 0.0);
  g.P.assign(size, 0.0);
  g.Significant.assign(size, false);
  for (int i = 1; i <= state.NPctiles; ++i) {
    // Means as the report's means are formed: summed in extended precision, stored as doubles.
    double sumGrice = 0.0, sumZ = 0.0;
    for (int s = 1; s <= n; ++s) {
      sumGrice = static_cast<double>(static_cast<Ext>(sumGrice) + GriceBound(state, s, i));
      sumZ = static_cast<double>(static_cast<Ext>(sumZ) + state.SubjectResults[s][i].Z);
    }
    g.MeanGrice[i] = static_cast<double>(static_cast<Ext>(sumGrice) / n);
    g.MeanZ[i] = static_cast<double>(static_cast<Ext>(sumZ) / n);
    const double d = static_cast<double>(static_cast<Ext>(g.MeanZ[i]) - g.MeanGrice[i]);
    // The lambda must subtract in the same direction as d, Z minus bound.
    g.T[i] = PairedTStatistic(n, d, [&](int s) {
               return static_cast<Ext>(state.SubjectResults[s][i].Z) - GriceBound(state, s, i);
             }).t;
    g.P[i] = n > 1 ? TwoTailedP(n, g.T[i]) : 1.0;
    // P is two-tailed, so the sign test keeps points where Z lies below the bound from counting.
    g.Significant[i] = g.T[i] > 0.0 && n > 1 && g.P[i] < 0.05;
  }
  g.Ran = true;
}

}  // namespace quellon
