// The single-participant test's error rates with few trials per condition, at its least
// favourable null: XY drawn from the race-model bound itself. For each count of trials (the
// same in X, Y and XY) from 2 to 30, SUBJECTS simulated participants, each tested with 999
// resamples on the engine's own routine (so counts below the test's smallest are measured
// too); printed: the share rejected at alpha = .05 on D and on A+, and whether both hold
// alpha within the Monte Carlo error of 2000 participants a line (at most .05 + 1.96 SE =
// .0596, whatever SUBJECTS is, so that more participants sharpen the rates, not the rule),
// then whether every count from MinSingleTrials on holds.
//   single_few_trials [SUBJECTS] [THREADS] [FEWEST] [MOST]   (trials per condition, 2 to 30)
#include <quellon/limits.h>
#include <quellon/many_studies.h>
#include <quellon/simulation.h>

#include "or_exit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "methods/single_subject.h"

namespace {

struct Rates {
  double d = 0.0, area = 0.0;
};

Rates RatesAt(int trials, int subjects, int threads) {
  quellon::SimulationSettings simulation;
  simulation.subjects = 1;
  simulation.trials = trials;
  simulation.model = quellon::RaceModel::Bound;
  std::atomic<int> next{0}, rejectD{0}, rejectArea{0};
  auto work = [&] {
    for (int k = next++; k < subjects; k = next++) {
      const quellon::Study study =
          OrExit(quellon::SimulateStudy(simulation, quellon::DataSeed(4000 + trials, k)));
      const quellon::StudySubject& s = study.subjects.front();
      const auto test = quellon::RunSingleTest(s.x.rts, s.y.rts, s.xy.rts, 999,
                                               quellon::DataSeed(9000 + trials, k));
      rejectD += test->p < 0.05;
      rejectArea += test->pArea < 0.05;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  return {static_cast<double>(rejectD) / subjects, static_cast<double>(rejectArea) / subjects};
}

}  // namespace

int main(int argc, char** argv) {
  const int subjects = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  const int fewest = argc > 3 ? std::atoi(argv[3]) : 2;
  const int most = argc > 4 ? std::atoi(argv[4]) : 30;
  if (subjects < 1 || threads < 1 || fewest < 1 || most < fewest) {
    std::fprintf(stderr, "usage: single_few_trials [SUBJECTS] [THREADS] [FEWEST] [MOST]\n");
    return 2;
  }
  const double se = std::sqrt(0.05 * 0.95 / subjects);
  const double holds = 0.05 + 1.96 * std::sqrt(0.05 * 0.95 / 2000);
  std::printf(
      "%d participants per line, 999 resamples, XY from the bound (alpha = .05, "
      "Monte Carlo SE %.4f; holds: at most %.4f)\n",
      subjects, se, holds);
  std::printf("trials      D     A+   holds\n");
  int smallest = most + 1;
  bool fromMin = true;
  for (int trials = most; trials >= fewest; --trials) {
    const Rates r = RatesAt(trials, subjects, threads);
    const bool ok = r.d <= holds && r.area <= holds;
    if (ok && smallest == trials + 1) smallest = trials;
    if (trials >= quellon::MinSingleTrials) fromMin = fromMin && ok;
    std::printf("%6d  %.3f  %.3f   %s\n", trials, r.d, r.area, ok ? "yes" : "no");
    std::fflush(stdout);
  }
  std::printf(
      "both hold alpha from %d trials per condition on; the test, which refuses fewer than "
      "%d, holds at every count measured from there: %s\n",
      smallest, quellon::MinSingleTrials, fromMin ? "yes" : "NO");
  return fromMin ? 0 : 1;
}
