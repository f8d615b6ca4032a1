// A small simulation study with Quellon's library: data sets of a race model (separate
// activation, no violation expected) and of coactivation (violations expected) are built in
// memory and analysed in this one process; the share of data sets with a significant
// violation at some percentile point is printed for both, and the report of the first
// coactivation data set.
#include <quellon/analysis.h>

#include <cstdio>
#include <random>

namespace {

// Exponentially distributed channel times plus a base time, in whole milliseconds.
quellon::Study Simulate(int subjects, int trials, bool coactivation, std::mt19937& rng) {
  std::exponential_distribution<double> x(1 / 120.0), y(1 / 130.0);
  std::normal_distribution<double> base(250, 20);
  quellon::Study study;
  for (int s = 0; s < subjects; ++s) {
    quellon::StudySubject subject;
    subject.label = "sim" + std::to_string(s + 1);
    for (int k = 0; k < trials; ++k) {
      subject.x.rts.push_back(std::round(base(rng) + x(rng)));
      subject.y.rts.push_back(std::round(base(rng) + y(rng)));
      // A race takes the faster channel; coactivation pools them, which is faster still.
      const double race = std::min(x(rng), y(rng));
      const double both = coactivation ? race * 0.6 : race;
      subject.xy.rts.push_back(std::round(base(rng) + both));
    }
    study.subjects.push_back(std::move(subject));
  }
  return study;
}

}  // namespace

int main() {
  std::mt19937 rng(2026);
  quellon::Settings settings;
  settings.percentiles = 10;
  const int dataSets = 50;
  for (const bool coactivation : {false, true}) {
    int violations = 0;
    for (int d = 0; d < dataSets; ++d) {
      const quellon::Study study = Simulate(12, 60, coactivation, rng);
      const quellon::AnalysisResult result = quellon::Analyze(study, settings);
      if (!result.ok) {
        std::fprintf(stderr, "data set %d: %s\n", d + 1, result.failureCause.c_str());
        return 1;
      }
      bool any = false;
      for (bool significant : result.significant) any |= significant;
      violations += any;
      if (coactivation && d == 0) std::fputs(quellon::ReportText(result).c_str(), stdout);
    }
    std::printf("%s: %d of %d data sets violate the race model inequality\n",
                coactivation ? "coactivation" : "race model", violations, dataSets);
  }
  std::printf("Quellon library %s\n", quellon::Version());
  return 0;
}
