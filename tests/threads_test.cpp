// Analyze on several threads at once, built with ThreadSanitizer: every analysis of the public
// API at the same time as others gives the same report as alone, and no data race is reported.
// Only the public header is used, as a program embedding the library would.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/many_studies.h"
#include "quellon/plan_report.h"

namespace quellon {
namespace {

Study RandomStudy(int subjects, int trials, unsigned seed) {
  std::mt19937 rng(seed);
  std::exponential_distribution<double> tail(1.0 / 80);
  std::normal_distribution<double> body(0.0, 30.0);
  auto sample = [&](double centre, int n) {
    Sample s;
    for (int k = 0; k < n; ++k) s.rts.push_back(std::round(centre + body(rng) + tail(rng)));
    return s;
  };
  Study study;
  for (int s = 0; s < subjects; ++s) {
    StudySubject subject;
    subject.label = "S" + std::to_string(s + 1);
    subject.x = sample(380, trials);
    subject.y = sample(390, trials);
    subject.xy = sample(345, trials);
    subject.catchTrials = sample(250, trials / 10);
    study.subjects.push_back(subject);
  }
  return study;
}

// Every method at once: the percentile test, the permutation test, the Grice bound, the
// capacity test, the vertical test, the single-participant test, the violation area and the
// calibrated test.
Settings AllMethods(int seed) {
  Settings settings;
  settings.percentiles = 10;
  settings.soaY = seed % 3 * 10.0;
  settings.grice = true;
  settings.capacity = true;
  settings.andDesign = seed % 2 == 1;
  settings.permutation = PermutationSettings{};
  settings.permutation->permutations = 500;
  settings.permutation->seed = static_cast<std::uint64_t>(seed);
  settings.vertical = VerticalSettings{};
  settings.vertical->permutations = 300;
  settings.single = SingleSettings{50, static_cast<std::uint64_t>(seed)};
  settings.area = AreaSettings{200, static_cast<std::uint64_t>(seed)};
  settings.calibrated = CalibratedSettings{40, 0.0, 1.0, static_cast<std::uint64_t>(seed)};
  return settings;
}

TEST(ThreadsTest, AnalysesAtOnceGiveTheirReportsAlone) {
  constexpr int Cases = 4;
  std::vector<Study> studies;
  std::vector<std::string> alone;
  for (int c = 0; c < Cases; ++c) {
    studies.push_back(RandomStudy(8 + c, 40, 100 + c));
    const AnalysisResult result = Analyze(studies[c], AllMethods(c));
    ASSERT_TRUE(result.ok) << result.failureCause;
    alone.push_back(ReportText(result) + ResultsCsv(result));
  }
  constexpr int Threads = 8;
  std::vector<std::string> together(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&, t] {
      // A progress callback of its own on each thread, as the window and the page plug in.
      Settings settings = AllMethods(t % Cases);
      long long calls = 0;
      settings.progress = [&calls](long long, long long) {
        ++calls;
        return true;
      };
      const AnalysisResult result = Analyze(studies[t % Cases], settings);
      together[t] = ReportText(result) + ResultsCsv(result);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(together[t], alone[t % Cases]) << "thread " << t;
}

// One analysis's resampling on threads of its own: the report of one thread.
TEST(ThreadsTest, ResamplingOnThreads) {
  const Study study = RandomStudy(4, 30, 300);
  Settings settings;
  settings.percentiles = 5;
  settings.calibrated = CalibratedSettings{3000, 0.0, 1.0, 9};
  settings.threads = 1;
  const std::string one = ReportText(Analyze(study, settings));
  settings.threads = 4;
  EXPECT_EQ(ReportText(Analyze(study, settings)), one);
}

// Many studies on several threads: the results of one thread, and no data race.
TEST(ThreadsTest, ManyStudiesOnThreads) {
  std::vector<Study> studies;
  for (int c = 0; c < 6; ++c) studies.push_back(RandomStudy(6, 30, 200 + c));
  Settings settings = AllMethods(1);
  // Heard after each study, and while long studies run (as under a thread checker).
  long long calls = 0, finished = 0;
  settings.progress = [&](long long done, long long) {
    ++calls;
    if (done == 6) ++finished;
    return true;
  };
  const std::vector<AnalysisResult> serial = AnalyzeMany(studies, settings, 1);
  const std::vector<AnalysisResult> threaded = AnalyzeMany(studies, settings, 4);
  EXPECT_GE(calls, 12);
  EXPECT_EQ(finished, 2);
  for (std::size_t k = 0; k < studies.size(); ++k)
    EXPECT_EQ(ReportText(threaded[k]), ReportText(serial[k])) << "study " << k;
}

// A plan on several threads: the table of one thread, its progress heard from all of them.
TEST(ThreadsTest, PlanOnThreads) {
  const Study pilot = RandomStudy(5, 30, 300);
  Settings settings;
  settings.percentiles = 4;
  settings.permutation = PermutationSettings{100, 0, 1, 3};
  std::atomic<long long> calls{0};
  settings.progress = [&](long long, long long) {
    ++calls;
    return true;
  };
  PlanSettings plan;
  plan.subjects = {4, 6};
  plan.trials = {20};
  plan.studies = 30;
  plan.threads = 1;
  const std::string serial = PlanCsv(PlanStudy(pilot, plan, settings).value());
  plan.threads = 4;
  EXPECT_EQ(PlanCsv(PlanStudy(pilot, plan, settings).value()), serial);
  EXPECT_GE(calls.load(), 2 * 120);
}

}  // namespace
}  // namespace quellon
