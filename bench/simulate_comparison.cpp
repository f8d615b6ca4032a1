// Error rates and power of the comparisons (-group, -contrast) by simulation through the
// library (not part of the tests: it takes a few minutes).
//   simulate_comparison [STUDIES] [THREADS] [PERCENTILES]
// Ex-Gaussian channels (quellon::SimulateStudy's defaults), 20 subjects per group (or 20
// subjects at two levels), 5 percentile points (or PERCENTILES), 500 resamples and reassignments.
// At the least favourable null both groups (levels) have XY drawn from the race-model bound itself,
// group A with 30 trials per condition and group B with 100: the bias of the estimated bound
// is larger with 30 trials, so a comparison of uncorrected Bound - XY (also printed, with the
// same reassignments) finds a difference where there is none. Power: group A's XY 10 ms faster
// than its bound, B at the bound, with 30 and 100 trials and with 60 in both. Printed: the
// share of studies rejected at .05 by the largest |t| and by the area, with the Monte Carlo
// standard error.
#include <quellon/comparison.h>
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

namespace {

struct Rates {
  double points = 0, area = 0, uncorrected = 0;
  int failed = 0;  // studies that could not be analysed (left out of the shares)
};

// Welch's t of a's mean minus b's.
double WelchT(const std::vector<double>& a, const std::vector<double>& b) {
  const auto moments = [](const std::vector<double>& v) {
    double m = 0, s = 0;
    for (double x : v) m += x;
    m /= v.size();
    for (double x : v) s += (x - m) * (x - m);
    return std::pair{m, s / (v.size() - 1) / v.size()};
  };
  const auto [ma, va] = moments(a);
  const auto [mb, vb] = moments(b);
  return (ma - mb) / std::sqrt(va + vb);
}

// The uncorrected comparison: Welch's largest |t| of Bound - XY over the points with the
// labels reassigned, as the comparison does it but without the bias taken off.
bool UncorrectedRejects(const std::vector<std::vector<double>>& d, std::size_t na, int k,
                        std::uint64_t seed) {
  const std::size_t n = d.size(), np = d[0].size();
  const auto largest = [&](const std::vector<int>& labels) {
    double best = 0;
    for (std::size_t p = 0; p < np; ++p) {
      std::vector<double> a, b;
      for (std::size_t s = 0; s < n; ++s) (labels[s] == 0 ? a : b).push_back(d[s][p]);
      best = std::max(best, std::fabs(WelchT(a, b)));
    }
    return best;
  };
  std::vector<int> labels(n, 1);
  for (std::size_t s = 0; s < na; ++s) labels[s] = 0;
  const double observed = largest(labels);
  std::uint64_t state = seed;
  int atLeast = 0;
  for (int v = 0; v < k; ++v) {
    for (std::size_t i = n - 1; i > 0; --i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      std::swap(labels[i], labels[(state >> 33) % (i + 1)]);
    }
    atLeast += largest(labels) >= observed - 1e-12;
  }
  return (1.0 + atLeast) / (k + 1) < 0.05;
}

int g_percentiles = 5;

Rates Simulate(int studies, int threads, bool within, int trialsA, int trialsB, double shiftA,
               std::uint64_t seed) {
  quellon::Settings analysis;
  analysis.percentiles = g_percentiles;
  analysis.allowNegativeRts = true;
  analysis.threads = 1;
  quellon::ComparisonSettings compare;
  compare.permutations = 500;
  std::atomic<int> next{0};
  std::vector<Rates> each(static_cast<std::size_t>(studies));
  auto work = [&] {
    for (int k; (k = next++) < studies;) {
      quellon::SimulationSettings a, b;
      a.subjects = b.subjects = 20;
      a.trials = trialsA;
      b.trials = trialsB;
      a.model = b.model = quellon::RaceModel::Bound;
      a.shift = shiftA;
      const quellon::Study sa = OrExit(quellon::SimulateStudy(a, quellon::DataSeed(seed, 2 * k)));
      const quellon::Study sb =
          OrExit(quellon::SimulateStudy(b, quellon::DataSeed(seed, 2 * k + 1)));
      compare.seed = quellon::DataSeed(seed ^ 0x51ED, k);
      const quellon::Outcome<quellon::Comparison> c =
          within ? quellon::CompareLevels(sa, sb, analysis, compare)
                 : quellon::CompareGroups(sa, sb, analysis, compare);
      Rates& r = each[static_cast<std::size_t>(k)];
      if (!c) {
        r.failed = 1;
        continue;
      }
      double smallest = 1;
      for (const quellon::ComparisonRow& row : c->rows) smallest = std::min(smallest, row.pFwer);
      r.points = smallest < 0.05;
      r.area = c->area.pFwer < 0.05;
      if (!within) {
        // Bound - XY uncorrected: the corrected bound plus its bias is the analysis's bound.
        std::vector<std::vector<double>> d;
        for (const quellon::AnalysisResult* g : {&c->analysisA, &c->analysisB})
          for (const auto& subject : g->subjects) {
            std::vector<double> row;
            for (const double p : c->points) {
              const auto at = std::find(g->pcts.begin(), g->pcts.end(), p) - g->pcts.begin();
              row.push_back(subject[static_cast<std::size_t>(at)].bound -
                            subject[static_cast<std::size_t>(at)].xy);
            }
            d.push_back(row);
          }
        r.uncorrected = UncorrectedRejects(d, sa.subjects.size(), 500, compare.seed);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  Rates total;
  for (const Rates& r : each) total.failed += r.failed;
  const double analysed = studies - total.failed;
  for (const Rates& r : each) {
    if (r.failed) continue;
    total.points += r.points / analysed;
    total.area += r.area / analysed;
    total.uncorrected += r.uncorrected / analysed;
  }
  return total;
}

void Print(const char* what, const Rates& r, int studies, bool uncorrected) {
  const auto se = [&](double p) { return std::sqrt(std::max(p * (1 - p), 0.05 * 0.95) / studies); };
  std::printf("  %-54s largest |t| %.3f (SE %.3f)  area %.3f (SE %.3f)", what, r.points,
              se(r.points), r.area, se(r.area));
  if (uncorrected) std::printf("  uncorrected %.3f", r.uncorrected);
  if (r.failed > 0) std::printf("  (%d not analysable)", r.failed);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int studies = argc > 1 ? std::atoi(argv[1]) : 400;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  g_percentiles = argc > 3 ? std::atoi(argv[3]) : 5;
  if (studies < 1 || threads < 1 || g_percentiles < 1) {
    std::fprintf(stderr, "usage: simulate_comparison [STUDIES] [THREADS] [PERCENTILES]\n");
    return 2;
  }
  std::printf(
      "%d simulated studies per line, 20 subjects per group, %d percentile points, "
      "alpha = .05:\n",
      studies, g_percentiles);
  std::printf("between groups (-group):\n");
  Print("at the bound, A 30 trials, B 100 (the null)",
        Simulate(studies, threads, false, 30, 100, 0, 1), studies, true);
  Print("A 10 ms faster than its bound, A 30 trials, B 100",
        Simulate(studies, threads, false, 30, 100, 10, 2), studies, true);
  Print("A 10 ms faster than its bound, 60 trials each",
        Simulate(studies, threads, false, 60, 60, 10, 3), studies, true);
  std::printf("within subjects (-contrast), 20 subjects:\n");
  Print("at the bound, level A 30 trials, B 100 (the null)",
        Simulate(studies, threads, true, 30, 100, 0, 4), studies, false);
  Print("A 10 ms faster than its bound, A 30 trials, B 100",
        Simulate(studies, threads, true, 30, 100, 10, 5), studies, false);
  Print("A 10 ms faster than its bound, 60 trials each",
        Simulate(studies, threads, true, 60, 60, 10, 6), studies, false);
  return 0;
}
