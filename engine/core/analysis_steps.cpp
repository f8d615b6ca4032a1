/*
 * Carries an analysis from samples to result, all through one AnalysisWork. StartSubjects clears
 * what an earlier run left, ComputeStudySubject then loads and computes one subject at a time,
 * FinishSubjects pools the capacity test, and FinishAnalysis adds the group statistics and tests
 * and takes the result. DistX, DistY and DistXY hold only the current subject, so whatever needs
 * the raw samples must run before the next one is loaded. Bad data or a failed estimate is
 * signalled through ErrorCode.
 */
#include "core/analysis_steps.h"

#include <algorithm>
#include <cmath>

#include "core/analysis_log.h"
#include "core/analysis_result.h"
#include "core/distribution.h"
#include "core/failure_cause.h"
#include "core/group_statistics.h"
#include "core/percentiles.h"
#include "methods/calibrated.h"
#include "methods/capacity.h"
#include "methods/grice_bound.h"
#include "methods/permutation.h"
#include "methods/single_subject.h"
#include "methods/vertical.h"
#include "methods/violation_area.h"

namespace quellon {

void ComputeSubject(AnalysisWork& state, AnalysisLog& log, int s) {
  // The capacity test needs the samples themselves, which the next subject replaces, and so
  // does the vertical test.
  if (state.CapacityWanted) ComputeSubjectCapacity(state, s);
  if (state.VerticalWanted) ComputeSubjectVertical(state, s);
  if (state.SingleWanted) ComputeSubjectSingle(state, log, s);
  if (state.AreaWanted) ComputeSubjectArea(state, s);
  for (int i = 1; i <= state.NPctiles; ++i) {
    const double p = PercentilePoint(i, state.NPctiles);
    PointValues& r = state.SubjectResults[s][i];
    r.x = DistributionPercentile(state, log, state.DistX, s, "X", p);
    r.y = DistributionPercentile(state, log, state.DistY, s, "Y", p);
    r.xy = DistributionPercentile(state, log, state.DistXY, s, "XY", p);
    r.bound = BoundPercentile(state, log, s, state.DistX, state.DistY, p);
    // Leaves the remaining points of this subject uncomputed; ComputeStudySubject then returns
    // false.
    if (state.ErrorCode > 0) return;
  }
  // Only a subject whose percentiles could all be estimated is worth resampling.
  if (state.CalibratedWanted) ComputeSubjectCalibration(state, log, s);
}

void FinishSubjects(AnalysisWork& state) {
  if (state.CapacityWanted) {
    state.Capacity.group = StoufferZ(state.Capacity.subjects);
    state.Capacity.ran = true;
  }
}

bool LoadSample(AnalysisWork& state, Distribution& dist, const Sample& sample, int subject,
                std::string_view condition) {
  const std::vector<double>& rts = sample.rts;
  const std::string where =
      "condition " + std::string(condition) + " of " + SubjectName(state, subject);
  if (rts.size() > static_cast<size_t>(MaxRT)) {
    state.ErrorCode = ErrIllegalNumber;
    RecordFailure(state, where + " has more than " + std::to_string(MaxRT) + " RTs",
                  "at most " + std::to_string(MaxRT) + " RTs in one condition of one subject");
    return false;
  }
  for (size_t k = 0; k < rts.size(); ++k) {
    // MaxRT itself is refused too. Infinity and NaN pass over this test and get their own message
    // below.
    if (std::isfinite(rts[k]) && !(rts[k] < MaxRT)) {
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(state, where + " has an RT of " + std::to_string(MaxRT) + " ms or more",
                    "RTs below " + std::to_string(MaxRT) + " ms");
      return false;
    }
    if (!std::isfinite(rts[k])) {
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(state, where + " holds a value that is not a finite number",
                    "RTs in milliseconds");
      return false;
    }
    // Values counts from 1, so rts[0] lands in Values[1]; the size check above keeps the index
    // within MaxRT.
    dist.Values[k + 1] = rts[k];
  }
  dist.NValues = static_cast<int>(rts.size());
  // These indices match the order of Conditions in ComputeStudySubject: X 0, Y 1, XY 2.
  const int c = condition == "X" ? 0 : condition == "Y" ? 1 : 2;
  state.Omissions[c] = sample.omissions;
  return true;
}

void StartSubjects(AnalysisWork& state) {
  state.ErrorCode = ErrNone;
  state.Capacity = CapacityResult{};
  state.Capacity.andDesign = state.CapacityAndDesign;
  // The settings live inside the result that is about to be reset, so they are set aside and put
  // back; the single-participant and area tests do the same.
  const VerticalSettings vertical = state.Vertical.settings;
  state.Vertical = VerticalResult{};
  state.Vertical.settings = vertical;
  if (state.VerticalWanted) state.Vertical.p = VerticalPoints(vertical);
  const SingleSettings single = state.Single.settings;
  state.Single = SingleResult{};
  state.Single.settings = single;
  const AreaSettings area = state.Area.settings;
  state.Area = AreaResult{};
  state.Area.settings = area;
  StartCalibratedTest(state);
}

bool ComputeStudySubject(AnalysisWork& state, AnalysisLog& log, const StudySubject& subject,
                         int s) {
  static constexpr std::string_view Conditions[3] = {"X", "Y", "XY"};
  const Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
  Distribution* dists[3] = {&state.DistX, &state.DistY, &state.DistXY};
  for (int c = 0; c < 3; ++c) {
    if (!LoadSample(state, *dists[c], *samples[c], s, Conditions[c])) return false;
    // LoadSample let only values the tables hold through.
    TabulateDistribution(*dists[c]);
  }
  // Must be in the state before ComputeSubject, or its tests would see the previous subject's
  // catch trials.
  state.CatchTrials = subject.catchTrials.rts;
  state.CatchOmissions = subject.catchTrials.omissions;
  ComputeSubject(state, log, s);
  return state.ErrorCode == ErrNone;
}

void ComputeResults(AnalysisWork& state, AnalysisLog& log, const PermutationSettings* permutation) {
  if (state.NSubjects == 1) log.Report({MessageCode::OneSubject, 0, "", -1, OneSubjectMessage});
  ComputeGroupStatistics(state);
  // Reset even when no test is requested (a null pointer), so an earlier run's result cannot reach
  // ResultOf.
  state.Permutation = PermutationResult{};
  if (permutation) RunPermutationTest(state, log, *permutation);
  FinishCalibratedTest(state, log);
  state.Grice = GriceTable{};
  if (state.GriceWanted) ComputeGriceBound(state);
  if (state.VerticalWanted) FinishVerticalTest(state, log);
  // This test has no step across subjects; the flag alone lets ResultOf copy it.
  if (state.SingleWanted) state.Single.ran = true;
  if (state.AreaWanted) FinishAreaTest(state);
}

AnalysisResult FinishAnalysis(AnalysisWork& state, AnalysisLog& log,
                              const PermutationSettings* permutation) {
  ComputeResults(state, log, permutation);
  AnalysisResult result = ResultOf(state, state.SubjectLabels);
  result.ok = true;
  return result;
}

}  // namespace quellon
