/*
 * Copies the numbers of a finished run out of the work state into a result that stands on its own.
 * The state counts subjects and percentile points from 1, the result's vectors from 0. Each
 * optional test is copied only if it was both wanted and run, and otherwise stays at its default.
 */
#include "core/analysis_result.h"

#include <algorithm>
#include <limits>

#include "core/group_statistics.h"
#include "core/percentiles.h"
#include "methods/grice_bound.h"

namespace quellon {

AnalysisResult ResultOf(const AnalysisWork& state, const std::vector<std::string>& labels) {
  AnalysisResult snap;
  // A list of any other length is dropped whole, so a label can never sit beside the wrong
  // subject.
  if (static_cast<int>(labels.size()) == state.NSubjects) snap.labels = labels;
  snap.soaX = state.SOAX;
  snap.soaY = state.SOAY;
  const int n = std::max(state.NPctiles, 0);
  for (int i = 1; i <= n; ++i) {
    snap.pcts.push_back(PercentilePoint(i, state.NPctiles));
    snap.means.push_back(state.MeanResults[i]);
    snap.tValues.push_back(state.TValues[i]);
    // One subject leaves no degrees of freedom for a t test, so p is NaN, not a number that could
    // be read as a result.
    snap.pValues.push_back(state.NSubjects > 1 ? TwoTailedP(state.NSubjects, state.TValues[i])
                                               : std::numeric_limits<double>::quiet_NaN());
    snap.significant.push_back(IsSignificant(state, i));
  }
  snap.subjects.resize(state.NSubjects);
  for (int s = 1; s <= state.NSubjects; ++s) {
    for (int i = 1; i <= n; ++i) {
      snap.subjects[s - 1].push_back(state.SubjectResults[s][i]);
    }
    snap.violations.push_back(ViolationMeasure(state, s));
  }
  snap.permutation = state.Permutation;
  // A reader has to look at grice.ran first: when it is false, the Grice vectors are empty.
  if (state.GriceWanted && state.Grice.ran) {
    snap.grice.ran = true;
    for (int i = 1; i <= n; ++i) {
      snap.grice.mean.push_back(state.Grice.MeanGrice[i]);
      snap.grice.xy.push_back(state.Grice.MeanXY[i]);
      snap.grice.t.push_back(state.Grice.t[i]);
      snap.grice.p.push_back(state.Grice.p[i]);
      snap.grice.significant.push_back(state.Grice.Significant[i]);
    }
    snap.grice.subjects.resize(state.NSubjects);
    for (int s = 1; s <= state.NSubjects; ++s)
      for (int i = 1; i <= n; ++i) snap.grice.subjects[s - 1].push_back(GriceBound(state, s, i));
  }
  if (state.CapacityWanted && state.Capacity.ran) snap.capacity = state.Capacity;
  if (state.VerticalWanted && state.Vertical.ran) snap.vertical = state.Vertical;
  if (state.SingleWanted && state.Single.ran) snap.single = state.Single;
  if (state.AreaWanted && state.Area.ran) snap.area = state.Area;
  if (state.CalibratedWanted && state.Calibrated.ran) snap.calibrated = state.Calibrated;
  return snap;
}

}  // namespace quellon
