// How the calibrated test was chosen: candidate corrections of the tmax test for the
// small-sample bias of the percentile bounds, compared by simulation on the same studies (not
// part of the tests: it takes most of an hour). Built on the engine's own routines.
//   compare_calibrations [STUDIES] [THREADS]
// Studies as bench/simulate_size.cpp draws them (20 subjects, or 60; 10 percentiles); every
// candidate with 200 resamples per subject and 1000 sign vectors:
//   (1) bound:      each subject's bound percentiles less their bootstrap bias (X and Y
//                   resampled from their samples: 2 estimate - mean of the resampled
//                   estimates), then the sign-flip tmax test on corrected bound - Z;
//   (2) critical:   the tmax of the uncorrected differences against the tmax of studies
//                   resampled at each subject's empirical bound (X, Y from their samples,
//                   XY from the bound);
//   (3a) own:       each subject's Bound - Z less its bootstrap bias with X, Y and XY each
//                   resampled from its own sample, then the sign-flip tmax test;
//   (3b) at bound:  each subject's Bound - Z less its mean over the resamples at its bound
//                   (those of (2)), then the sign-flip tmax test;
//   chosen:         (3b)'s correction with (2)'s critical values: the library's calibrated
//                   test (quellon::CalibratedSettings).
// Printed per line: the share of analysed studies each rejects at alpha = .05 (family-wise).
#include <quellon/analysis.h>
#include <quellon/many_studies.h>
#include <quellon/simulation.h>

#include "or_exit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/analysis_log.h"
#include "core/distribution.h"
#include "core/percentiles.h"
#include "core/resampling.h"
#include "methods/calibrated.h"
#include "methods/permutation.h"

namespace {

using namespace quellon;

constexpr int Resamples = 200;
constexpr int SignVectors = 1000;
constexpr int Points = 10;
enum Column { AnyMark, Tmax, BoundOnly, Critical, Own, AtBound, Chosen, Columns };
const char* const Names[Columns] = {"any !!", "tmax", "(1)", "(2)", "(3a)", "(3b)", "chosen"};

void Fill(Distribution& dist, const std::vector<double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) dist.Values[k + 1] = values[k];
  dist.NValues = static_cast<int>(values.size());
  TabulateDistribution(dist);
}

double SignFlipMinP(const std::vector<std::vector<double>>& d, std::uint64_t seed) {
  AnalysisLog log;
  const MaxTTest test = RunMaxTTest(d, SignVectors, seed, log);
  return *std::min_element(test.p.begin(), test.p.end());
}

// Which candidates reject study k.
std::array<bool, Columns> Candidates(const Study& study, std::uint64_t k,
                                     std::array<Distribution, 3>& scratch, bool& ok) {
  std::array<bool, Columns> rejects{};
  Settings settings;
  settings.percentiles = Points;
  settings.permutation = PermutationSettings{SignVectors, 0.0, 1.0, StudySeed(1, k)};
  settings.calibrated = CalibratedSettings{Resamples, 0.0, 1.0, StudySeed(1, k)};
  const AnalysisResult r = Analyze(study, settings);
  ok = r.ok;
  if (!ok) return rejects;
  rejects[AnyMark] =
      std::find(r.significant.begin(), r.significant.end(), true) != r.significant.end();
  rejects[Tmax] = r.permutation.overallP < 0.05;
  rejects[Chosen] = r.calibrated.overallP < 0.05;

  const std::size_t n = study.subjects.size();
  std::vector<double> points;
  for (int i = 1; i <= Points; ++i) points.push_back(PercentilePoint(i, Points));
  std::vector<std::vector<double>> boundOnly(Points, std::vector<double>(n)), own = boundOnly,
                                                                              atBound = boundOnly;
  std::vector<double> criticalSums(Resamples * Points, 0.0), criticalSquares = criticalSums;
  std::uint64_t state = StudySeed(2, k);
  std::vector<double> estimates(Points);
  for (std::size_t s = 0; s < n; ++s) {
    const StudySubject& subject = study.subjects[s];
    std::vector<double> x = subject.x.rts, y = subject.y.rts, z = subject.xy.rts;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::sort(z.begin(), z.end());
    // (2) and (3b): the library's resamples at the bound.
    const ResampledDifferences resampled =
        ResampleAtTheBound(x, y, z.size(), 0, 0, points, Resamples,
                           CalibrationSeed(StudySeed(3, k), static_cast<int>(s) + 1), scratch);
    // (1) and (3a): X, Y and XY resampled from their own samples (a resample whose points
    // cannot all be estimated is drawn again).
    std::vector<double> boundMean(Points, 0.0), ownMean(Points, 0.0), atBoundMean(Points, 0.0);
    std::vector<double> xs(x.size()), ys(y.size()), zs(z.size()), differences(Points);
    for (int b = 0; b < Resamples; ++b) {
      bool estimated = false;
      while (!estimated) {
        for (double& v : xs) v = x[Below(state, x.size())];
        for (double& v : ys) v = y[Below(state, y.size())];
        for (double& v : zs) v = z[Below(state, z.size())];
        Fill(scratch[0], xs);
        Fill(scratch[1], ys);
        Fill(scratch[2], zs);
        estimated = true;
        for (int i = 0; i < Points && estimated; ++i) {
          const auto bound = EstimateBoundPercentile(scratch[0], scratch[1], 0, 0, points[i]);
          const auto xy = EstimatePercentile(scratch[2], points[i]);
          estimated = bound && xy;
          if (estimated) {
            estimates[i] = *bound;
            differences[i] = *bound - *xy;
          }
        }
      }
      for (int i = 0; i < Points; ++i) {
        boundMean[i] += estimates[i] / Resamples;
        ownMean[i] += differences[i] / Resamples;
      }
    }
    for (int b = 0; b < Resamples; ++b)
      for (int i = 0; i < Points; ++i) atBoundMean[i] += resampled.d[b * Points + i] / Resamples;
    for (int i = 0; i < Points; ++i) {
      const double bound = r.subjects[s][i].bound, xy = r.subjects[s][i].xy;
      boundOnly[i][s] = 2 * bound - boundMean[i] - xy;
      own[i][s] = 2 * (bound - xy) - ownMean[i];
      atBound[i][s] = bound - xy - atBoundMean[i];
    }
    for (int b = 0; b < Resamples; ++b)
      for (int i = 0; i < Points; ++i) {
        const double d = resampled.d[b * Points + i];
        criticalSums[b * Points + i] += d;
        criticalSquares[b * Points + i] += d * d;
      }
  }
  rejects[BoundOnly] = SignFlipMinP(boundOnly, StudySeed(1, k)) < 0.05;
  rejects[Own] = SignFlipMinP(own, StudySeed(1, k)) < 0.05;
  rejects[AtBound] = SignFlipMinP(atBound, StudySeed(1, k)) < 0.05;
  // (2): the observed uncorrected tmax against the resampled studies' tmax.
  double observed = -INFINITY;
  for (int i = 0; i < Points; ++i) observed = std::max(observed, r.permutation.t[i]);
  int reached = 0;
  for (int b = 0; b < Resamples; ++b) {
    double largest = -INFINITY;
    for (int i = 0; i < Points; ++i)
      largest = std::max(largest, TFromSums(criticalSums[b * Points + i],
                                            criticalSquares[b * Points + i], static_cast<int>(n)));
    reached += largest >= observed;
  }
  rejects[Critical] = (1.0 + reached) / (Resamples + 1) < 0.05;
  return rejects;
}

struct Line {
  const char* what;
  RaceModel model;
  double shift;
  int subjects, trials;
  int studies;
};

void Run(const Line& line, int threads) {
  SimulationSettings simulation;
  simulation.subjects = line.subjects;
  simulation.trials = line.trials;
  simulation.model = line.model;
  simulation.shift = line.shift;
  std::atomic<int> next{0};
  std::mutex lock;
  std::array<int, Columns> rejected{};
  int analysed = 0;
  auto work = [&] {
    auto scratch = std::make_unique<std::array<Distribution, 3>>();
    for (int k = next++; k < line.studies; k = next++) {
      const Study study =
          OrExit(SimulateStudy(simulation, DataSeed(17, static_cast<std::uint64_t>(k))));
      bool ok = false;
      const auto rejects = Candidates(study, static_cast<std::uint64_t>(k), *scratch, ok);
      const std::lock_guard<std::mutex> hold(lock);
      if (!ok) continue;
      ++analysed;
      for (int c = 0; c < Columns; ++c) rejected[c] += rejects[c];
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  std::printf("%-40s", line.what);
  for (int c = 0; c < Columns; ++c)
    std::printf("  %s %.3f", Names[c], static_cast<double>(rejected[c]) / analysed);
  std::printf("  (%d of %d)\n", analysed, line.studies);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int studies = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  if (studies < 2 || threads < 1) {
    std::fprintf(stderr, "usage: compare_calibrations [STUDIES] [THREADS]\n");
    return 2;
  }
  const int half = studies / 2;
  for (const Line& line : {
           Line{"at the bound, 20 x 30 trials", RaceModel::Bound, 0, 20, 30, studies},
           Line{"at the bound, 20 x 60 trials", RaceModel::Bound, 0, 20, 60, studies},
           Line{"at the bound, 20 x 200 trials", RaceModel::Bound, 0, 20, 200, studies},
           Line{"at the bound, 60 x 30 trials", RaceModel::Bound, 0, 60, 30, half},
           Line{"bound 10 ms faster, 20 x 30", RaceModel::Bound, 10, 20, 30, half},
           Line{"bound 5 ms faster, 20 x 60", RaceModel::Bound, 5, 20, 60, half},
           Line{"superposition, 20 x 30", RaceModel::Superposition, 0, 20, 30, half},
           Line{"superposition, 20 x 60", RaceModel::Superposition, 0, 20, 60, half},
       })
    Run(line, threads);
  return 0;
}
