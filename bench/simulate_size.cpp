// The error rate of every group test Quellon offers at its least favourable null, and its
// power, by simulation through the library (not part of the tests: it takes most of an hour).
//   simulate_size [STUDIES] [THREADS]
// 20 subjects, 10 percentiles; the permutation test with 1000 sign vectors, the calibrated
// test with 1000 resampled studies, the vertical test (its default points) with 1000 sign
// vectors. Single targets ex-Gaussian (quellon::SimulateStudy's defaults: X mu 380, sigma 35,
// tau 90; Y mu 390, sigma 30, tau 80; each subject's mu from N(mu, 40)), RTs in whole ms.
//  - The race-model bound (uncorrected "!!", the tmax permutation test, the calibrated test,
//    the vertical test): XY drawn from the bound itself, the fastest race model there is
//    (STUDIES studies per trial count); power with the bound 10 ms faster and with a diffusion
//    superposition model (coactivation; quellon::Superposition's defaults), STUDIES / 2 each.
//  - The Grice bound ("!!" of its section): XY from the Grice bound, the slowest race model
//    (perfectly correlated channels); power with XY 10 ms slower than it.
//  - The capacity test (OR, Stouffer's z over the subjects, two-sided): an independent race
//    (UCIP); power with the superposition model (super capacity).
// Printed: the share of analysed studies each test rejects at alpha = .05, with the Monte
// Carlo standard error at .05, and how many studies could not be analysed (a percentile that
// cannot be estimated from few trials), which are left out.
#include <quellon/analysis.h>
#include <quellon/many_studies.h>
#include <quellon/simulation.h>

#include "or_exit.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using quellon::ManyArrays;
using quellon::RaceModel;

// Whether a test rejects in study k.
using Rejects = std::function<bool(const ManyArrays&, std::size_t)>;

bool AnyPoint(const std::vector<unsigned char>& marks, std::size_t k, std::size_t points) {
  for (std::size_t i = 0; i < points; ++i)
    if (marks[k * points + i]) return true;
  return false;
}

const Rejects AnyMark = [](const ManyArrays& a, std::size_t k) {
  return AnyPoint(a.significant, k, a.points);
};
const Rejects Tmax = [](const ManyArrays& a, std::size_t k) { return a.permutationMinP[k] < 0.05; };
const Rejects Calibrated = [](const ManyArrays& a, std::size_t k) {
  return a.calibratedMinP[k] < 0.05;
};
const Rejects Vertical = [](const ManyArrays& a, std::size_t k) {
  return a.verticalMinP[k] < 0.05;
};
const Rejects GriceMark = [](const ManyArrays& a, std::size_t k) {
  return AnyPoint(a.griceSignificant, k, a.points);
};
const Rejects Capacity = [](const ManyArrays& a, std::size_t k) { return a.capacityP[k] < 0.05; };

struct Line {
  std::string what;
  RaceModel model;
  double shift;
  int trials;
  std::size_t studies;
};

// Simulates and analyses a line's studies; prints each test's rejection rate.
void Run(const Line& line, const quellon::Settings& settings,
         const std::vector<std::pair<const char*, Rejects>>& tests, int threads,
         std::uint64_t seed) {
  quellon::SimulationSettings simulation;
  simulation.subjects = 20;
  simulation.trials = line.trials;
  simulation.model = line.model;
  simulation.shift = line.shift;
  const ManyArrays a =
      OrExit(quellon::AnalyzeSimulated(simulation, line.studies, seed, settings, threads));
  std::size_t analysed = 0;
  std::vector<std::size_t> rejected(tests.size(), 0);
  for (std::size_t k = 0; k < a.studies; ++k) {
    if (!a.ok[k]) continue;
    ++analysed;
    for (std::size_t t = 0; t < tests.size(); ++t) rejected[t] += tests[t].second(a, k) ? 1 : 0;
  }
  std::printf("%-44s", line.what.c_str());
  for (std::size_t t = 0; t < tests.size(); ++t)
    std::printf("  %s %.3f", tests[t].first,
                analysed ? static_cast<double>(rejected[t]) / static_cast<double>(analysed) : NAN);
  std::printf("  (%zu of %zu analysed)\n", analysed, line.studies);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int studies = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  if (studies < 2 || threads < 1) {
    std::fprintf(stderr, "usage: simulate_size [STUDIES] [THREADS]\n");
    return 2;
  }
  const std::size_t size = static_cast<std::size_t>(studies), power = size / 2;
  std::printf(
      "20 subjects, 10 percentiles, alpha = .05; Monte Carlo SE at .05: %.4f (%zu studies), "
      "%.4f (%zu)\n",
      std::sqrt(0.05 * 0.95 / static_cast<double>(size)), size,
      std::sqrt(0.05 * 0.95 / static_cast<double>(power)), power);

  quellon::Settings bound;
  bound.percentiles = 10;
  bound.permutation = quellon::PermutationSettings{1000, 0.0, 1.0, 1};
  bound.calibrated = quellon::CalibratedSettings{1000, 0.0, 1.0, 1};
  bound.vertical = quellon::VerticalSettings{};
  bound.vertical->permutations = 1000;
  const std::vector<std::pair<const char*, Rejects>> boundTests = {
      {"any !!", AnyMark}, {"tmax", Tmax}, {"calibrated", Calibrated}, {"vertical", Vertical}};
  std::printf(
      "\nThe race-model bound: any uncorrected !!, the tmax permutation test, the "
      "calibrated test, the vertical test\n");
  for (const int trials : {30, 60, 200}) {
    const std::string n = std::to_string(trials) + " trials";
    Run({"at the bound, " + n, RaceModel::Bound, 0, trials, size}, bound, boundTests, threads, 1);
    Run({"bound 10 ms faster, " + n, RaceModel::Bound, 10, trials, power}, bound, boundTests,
        threads, 2);
    Run({"superposition, " + n, RaceModel::Superposition, 0, trials, power}, bound, boundTests,
        threads, 3);
  }

  quellon::Settings grice;
  grice.percentiles = 10;
  grice.grice = true;
  std::printf("\nThe Grice bound: any !! of its section\n");
  for (const int trials : {30, 60, 200}) {
    const std::string n = std::to_string(trials) + " trials";
    Run({"at the Grice bound, " + n, RaceModel::GriceBound, 0, trials, size}, grice,
        {{"any !!", GriceMark}}, threads, 4);
    Run({"Grice bound 10 ms slower, " + n, RaceModel::GriceBound, -10, trials, power}, grice,
        {{"any !!", GriceMark}}, threads, 5);
  }

  quellon::Settings capacity;
  capacity.percentiles = 10;
  capacity.capacity = true;
  std::printf("\nThe capacity test (OR): the group's z, two-sided\n");
  for (const int trials : {30, 60, 200}) {
    const std::string n = std::to_string(trials) + " trials";
    Run({"independent race (UCIP), " + n, RaceModel::Independent, 0, trials, size}, capacity,
        {{"p < .05", Capacity}}, threads, 6);
    Run({"superposition, " + n, RaceModel::Superposition, 0, trials, power}, capacity,
        {{"p < .05", Capacity}}, threads, 7);
  }
  return 0;
}
