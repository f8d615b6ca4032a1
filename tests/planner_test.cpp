// The study planner: draws from a pilot subject's CDF estimates and bound, worked by hand;
// power and size that do not depend on the threads; cancel; refusals with their causes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "methods/pilot_draws.h"
#include "outcome_checks.h"
#include "quellon/planner.h"

namespace quellon {
namespace {

using testing::Must;

TEST(PlannerTest, DrawsInvertTheEstimatesAndTheBound) {
  // 100 twice, 200, 300: the midpoint values .25, .625, .875; linear between, 1 above.
  const PiecewiseCdf g = PiecewiseCdf::OfSample({300, 100, 200, 100});
  EXPECT_DOUBLE_EQ(g.At(99), 0);
  EXPECT_DOUBLE_EQ(g.At(100), 0.25);
  EXPECT_DOUBLE_EQ(g.At(150), 0.4375);
  EXPECT_DOUBLE_EQ(g.At(301), 1);
  struct Case {
    double u, t;
  };
  for (const Case c : {Case{0.1, 100}, Case{0.25, 100}, Case{0.3, 100 + 100 * 0.05 / 0.375},
                       Case{0.625, 200}, Case{0.9, 300}}) {
    SCOPED_TRACE(c.u);
    EXPECT_NEAR(g.Inverse(c.u), c.t, 1e-9);
  }
  // The bound of X = 100 200 and Y = 150 shifted by 10: .25 at 100 (X alone), rising to .55
  // at 160, where Y's midpoint .5 jumps in.
  const PiecewiseCdf b =
      PiecewiseCdf::Sum(PiecewiseCdf::OfSample({100, 200}), 0, PiecewiseCdf::OfSample({150}), 10);
  EXPECT_NEAR(b.At(130), 0.4, 1e-12);
  EXPECT_NEAR(b.At(160), 1.05, 1e-12);
  for (const Case c : {Case{0.2, 100}, Case{0.4, 130}, Case{0.7, 160}, Case{0.99, 160}}) {
    SCOPED_TRACE(c.u);
    EXPECT_NEAR(b.Inverse(c.u), c.t, 1e-9);
  }
}

// A pilot of ex-Gaussian-like RTs, XY at its bound or faster.
Study Pilot(int subjects, int trials, double faster, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> body(0, 35);
  std::exponential_distribution<double> tail(1.0 / 80);
  Study pilot;
  for (int s = 0; s < subjects; ++s) {
    StudySubject subject;
    subject.label = "P";
    subject.label += std::to_string(s + 1);
    const double mu = 380 + 30 * body(rng) / 35;
    for (int k = 0; k < trials; ++k) {
      subject.x.rts.push_back(std::round(mu + body(rng) + tail(rng)));
      subject.y.rts.push_back(std::round(mu + 10 + body(rng) + tail(rng)));
      const double a = mu + body(rng) + tail(rng), c = mu + 10 + body(rng) + tail(rng);
      subject.xy.rts.push_back(std::round(std::min(a, c) - faster));
    }
    pilot.subjects.push_back(subject);
  }
  return pilot;
}

TEST(PlannerTest, PowerAndSizeWhateverTheThreads) {
  const Study pilot = Pilot(8, 40, 0, 3);
  PlanSettings plan;
  plan.subjects = {12, 6};
  plan.trials = {40};
  plan.studies = 60;
  plan.shift = 25;
  Settings analysis;
  analysis.percentiles = 5;
  analysis.permutation = PermutationSettings{200, 0.0, 1.0, 4};
  long long heard = 0, total = 0;
  analysis.progress = [&](long long done, long long all) {
    heard = std::max(heard, done);
    total = all;
    return true;
  };
  const PlanResult one = Must(PlanStudy(pilot, plan, analysis));
  EXPECT_EQ(total, 2 * 2 * 60);
  EXPECT_EQ(heard, total);
  ASSERT_EQ(one.tests, (std::vector<std::string>{"uncorrected", "permutation"}));
  ASSERT_EQ(one.rows.size(), 2u * 2u * 2u);  // tests × designs × power and size
  EXPECT_EQ(one.rows[0].subjects, 6);        // designs in order
  plan.threads = 3;
  const PlanResult three = Must(PlanStudy(pilot, plan, analysis));
  for (std::size_t k = 0; k < one.rows.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(three.rows[k].rejections, one.rows[k].rejections);
    EXPECT_EQ(three.rows[k].failed, one.rows[k].failed);
  }
  // 25 ms faster than the bound: the permutation test mostly finds it; at the bound rarely.
  const PlanRow* power = one.Row("permutation", 12, 40, false);
  const PlanRow* size = one.Row("permutation", 12, 40, true);
  ASSERT_TRUE(power && size);
  EXPECT_EQ(power->studies, 60);
  EXPECT_GT(power->power, 0.6);
  EXPECT_LT(size->power, 0.2);
  EXPECT_NEAR(power->se, std::sqrt(power->power * (1 - power->power) / 60), 1e-12);
  // The smallest design reaching .8 has the fewest trials in all.
  const PlanDesign& smallest = one.smallest[2];
  EXPECT_EQ(smallest.test, "permutation");
  if (smallest.found) {
    EXPECT_GE(smallest.power, 0.8);
  }
}

TEST(PlannerTest, PilotEffectAndGenerator) {
  // XY 30 ms faster than the race in the pilot itself: its own XY is a violation.
  PlanSettings plan;
  plan.subjects = {10};
  plan.trials = {40};
  plan.studies = 40;
  plan.effect = PlanEffect::Pilot;
  Settings analysis;
  analysis.percentiles = 5;
  const PlanResult own = Must(PlanStudy(Pilot(10, 60, 30, 5), plan, analysis));
  EXPECT_GT(own.Row("uncorrected", 10, 40, false)->power, 0.5);
  SimulationSettings generator;
  generator.shift = 20;
  const PlanResult simulated = Must(PlanStudy(generator, plan, analysis));
  EXPECT_TRUE(simulated.fromGenerator);
  EXPECT_GT(simulated.Row("uncorrected", 10, 40, false)->power,
            simulated.Row("uncorrected", 10, 40, true)->power);
}

TEST(PlannerTest, CancelAndRefusals) {
  const Study pilot = Pilot(4, 30, 0, 7);
  PlanSettings plan;
  plan.subjects = {5};
  plan.trials = {30};
  plan.studies = 500;
  Settings analysis;
  analysis.percentiles = 3;
  analysis.progress = [](long long done, long long) { return done < 10; };
  const PlanResult stopped = Must(PlanStudy(pilot, plan, analysis));
  EXPECT_TRUE(stopped.cancelled);
  analysis.progress = nullptr;

  Study missing = pilot;
  missing.subjects[2].y.rts.clear();
  struct Case {
    const char* name;
    Study pilot;
    std::vector<int> subjects, trials;
    int studies;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a condition without trials",
       missing,
       {5},
       {30},
       10,
       "Pilot subject 3 (\"P3\") has no trials in condition Y."},
      {"no subjects", Study{}, {5}, {30}, 10, "The pilot has no subjects."},
      {"an empty grid", pilot, {}, {30}, 10, "at least one count of subjects"},
      {"one subject", pilot, {1}, {30}, 10, "2 to 500 subjects, not 1"},
      {"too many studies",
       pilot,
       {5, 6, 7, 8, 9},
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110},
       100000,
       "at most 10000000 studies in all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plan.subjects = c.subjects;
    plan.trials = c.trials;
    plan.studies = c.studies;
    const std::string message = testing::ErrorText(PlanStudy(c.pilot, plan, analysis));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace quellon
