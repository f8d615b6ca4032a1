// Error rates and power of the single-participant test (-single) and of the violation area's
// group test (-area), by simulation through the library (not part of the tests: it takes a
// minute or two).
//   simulate_single_area [STUDIES] [THREADS]
// Ex-Gaussian channels (quellon::SimulateStudy's defaults: X mu 380, sigma 35, tau 90; Y mu
// 390, sigma 30, tau 80; each subject's mu from N(mu, 40)); XY drawn from the race-model bound
// itself (the least favourable race model), from an independent race, or from the bound
// shifted 10 ms faster (a violation). Printed: the share of studies rejected at alpha = .05,
// with the Monte Carlo standard error at .05.
#include <quellon/analysis.h>
#include <quellon/many_studies.h>
#include <quellon/simulation.h>

#include "or_exit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using quellon::AnalysisResult;

using Rejects = std::function<bool(const AnalysisResult&)>;

// The share of `count` simulated studies that each test rejects.
std::vector<double> Rates(const quellon::SimulationSettings& simulation,
                          const quellon::Settings& settings, int count, int threads,
                          std::uint64_t seed, const std::vector<Rejects>& tests) {
  std::vector<quellon::Study> studies;
  for (int k = 0; k < count; ++k)
    studies.push_back(OrExit(quellon::SimulateStudy(simulation, quellon::DataSeed(seed, k))));
  std::vector<double> rates(tests.size(), 0.0);
  for (const AnalysisResult& r : quellon::AnalyzeMany(studies, settings, threads)) {
    if (!r.ok) {
      std::fprintf(stderr, "a study failed: %s\n", r.failureCause.c_str());
      std::exit(1);
    }
    for (std::size_t t = 0; t < tests.size(); ++t) rates[t] += tests[t](r) ? 1.0 / count : 0.0;
  }
  return rates;
}

}  // namespace

int main(int argc, char** argv) {
  const int studies = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  if (studies < 1 || threads < 1) {
    std::fprintf(stderr, "usage: simulate_single_area [STUDIES] [THREADS]\n");
    return 2;
  }
  std::printf("%d simulated studies per line (alpha = .05, Monte Carlo SE at .05: %.4f)\n", studies,
              std::sqrt(0.05 * 0.95 / studies));

  // One participant, 999 resamples.
  quellon::Settings single;
  single.percentiles = 1;
  single.single = quellon::SingleSettings{999, 1};
  auto singleRejects = [](const AnalysisResult& r) { return r.single.subjects[0].p < 0.05; };
  auto areaRejects = [](const AnalysisResult& r) { return r.single.subjects[0].pArea < 0.05; };
  struct SingleLine {
    const char* what;
    quellon::RaceModel model;
    double shift;
    int trials;
  };
  for (const SingleLine& line :
       {SingleLine{"bound, 20 trials", quellon::RaceModel::Bound, 0, 20},
        SingleLine{"bound, 50 trials", quellon::RaceModel::Bound, 0, 50},
        SingleLine{"bound, 100 trials", quellon::RaceModel::Bound, 0, 100},
        SingleLine{"independent race, 100 trials", quellon::RaceModel::Independent, 0, 100},
        SingleLine{"bound 10 ms faster, 100 trials (power)", quellon::RaceModel::Bound, 10, 100}}) {
    quellon::SimulationSettings simulation;
    simulation.subjects = 1;
    simulation.trials = line.trials;
    simulation.model = line.model;
    simulation.shift = line.shift;
    const std::vector<double> rates =
        Rates(simulation, single, studies, threads, 29, {singleRejects, areaRejects});
    std::printf("single participant, %-40s D: %.3f  A+: %.3f\n", line.what, rates[0], rates[1]);
  }

  // The area's group test over subjects.
  quellon::Settings area;
  area.percentiles = 1;
  area.area = quellon::AreaSettings{1000, 1};
  struct AreaLine {
    const char* what;
    double shift;
    int trials, subjects;
  };
  for (const AreaLine& line : {AreaLine{"bound, 20 subjects x 100 trials", 0, 100, 20},
                               AreaLine{"bound, 20 subjects x 20 trials", 0, 20, 20},
                               AreaLine{"bound, 60 subjects x 20 trials", 0, 20, 60},
                               AreaLine{"bound 10 ms faster, 20 x 100 (power)", 10, 100, 20}}) {
    quellon::SimulationSettings simulation;
    simulation.subjects = line.subjects;
    simulation.trials = line.trials;
    simulation.shift = line.shift;
    const std::vector<double> rates =
        Rates(simulation, area, studies, threads, 31,
              {[](const AnalysisResult& r) { return r.area.a.pT < 0.05; },
               [](const AnalysisResult& r) { return r.area.aBc.pT < 0.05; },
               [](const AnalysisResult& r) { return r.area.aBc.pSignFlip < 0.05; }});
    std::printf("violation area, %-38s t on A: %.3f  t on A_bc: %.3f  sign-flip A_bc: %.3f\n",
                line.what, rates[0], rates[1], rates[2]);
  }
  return 0;
}
