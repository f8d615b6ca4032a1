// The single-participant test: the statistic by hand, the generator's first outputs, the
// bootstrap's p at and beyond the bound, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "methods/permutation.h"
#include "methods/single_subject.h"
#include "outcome_checks.h"
#include "quellon/simulation.h"

namespace quellon {
namespace {

using testing::Must;

// X = 300 340 380, Y = 310 350, XY = 290 305 320 400: at 290 one XY time of four and no
// bound yet, D = 1/4.
const std::vector<double> X = {300, 340, 380}, Y = {310, 350}, Z = {290, 305, 320, 400};

TEST(SingleSubjectTest, StatisticByHand) {
  const SingleStatistic s = SingleStatisticOf(X, Y, Z);
  EXPECT_EQ(s.dint, 6);  // nn cZ - nZ W = 6 * 1 - 4 * 0
  EXPECT_EQ(s.t, 290);
  EXPECT_EQ(s.cz, 1);
  EXPECT_EQ(s.w, 0);
  // Positive parts (nn cZ - nZ W) times the gaps: 290..300: 6 * 10; 300..305: 6 - 8 < 0;
  // 305..310: 12 - 8 = 4, * 5; 310..320: 12 - 20 < 0; 320..: 18 - 20 < 0, ...: 80 in all,
  // A+ = 80 / 24 = 10/3 ms.
  EXPECT_DOUBLE_EQ(s.area, 80.0);
  const auto test = RunSingleTest(Z, Y, X, 0, 1);  // unsorted input; no resamples
  ASSERT_TRUE(test);
  const auto hand = RunSingleTest({380, 300, 340}, {350, 310}, {400, 290, 320, 305}, 99, 1);
  ASSERT_TRUE(hand);
  EXPECT_DOUBLE_EQ(hand->d, 0.25);
  EXPECT_EQ(hand->t, 290);
  EXPECT_DOUBLE_EQ(hand->fXY, 0.25);
  EXPECT_DOUBLE_EQ(hand->bound, 0.0);
  EXPECT_DOUBLE_EQ(hand->aPlus, 10.0 / 3.0);
  EXPECT_GT(hand->p, 0.0);
  EXPECT_LE(hand->p, 1.0);
}

TEST(SingleSubjectTest, NoViolationIsReachedAtTheFirstValue) {
  const SingleStatistic s = SingleStatisticOf({300}, {310}, {400});
  EXPECT_EQ(s.dint, 0);
  EXPECT_EQ(s.t, 300);
  EXPECT_EQ(s.area, 0.0);
}

TEST(SingleSubjectTest, TheGeneratorsFirstOutputs) {
  std::uint64_t state = 1;
  EXPECT_EQ(SplitMix64(state), 10451216379200822465ULL);
  EXPECT_EQ(SplitMix64(state), 13757245211066428519ULL);
}

TEST(SingleSubjectTest, PHoldsAtTheBoundAndFindsAShift) {
  // One participant drawn from the bound (the worst race model): p is not small; the same
  // XY times 60 ms faster: p is.
  SimulationSettings simulation;
  simulation.subjects = 1;
  simulation.trials = 100;
  const Study atBound = Must(SimulateStudy(simulation, 7));
  simulation.shift = 60;
  const Study faster = Must(SimulateStudy(simulation, 7));
  const StudySubject& a = atBound.subjects[0];
  const auto held = RunSingleTest(a.x.rts, a.y.rts, a.xy.rts, 999, 1);
  const auto found = RunSingleTest(a.x.rts, a.y.rts, faster.subjects[0].xy.rts, 999, 1);
  ASSERT_TRUE(held && found);
  EXPECT_GT(held->p, 0.05);
  EXPECT_LT(found->p, 0.01);
  EXPECT_LT(found->pArea, 0.01);
  // The same seed gives the same p; p is (1 + count) / 1000.
  EXPECT_EQ(RunSingleTest(a.x.rts, a.y.rts, a.xy.rts, 999, 1)->p, held->p);
  EXPECT_EQ(std::fmod(held->p * 1000, 1.0), 0.0);
}

TEST(SingleSubjectTest, RefusalsAndCancel) {
  EXPECT_TRUE(SingleTestRefusal(0, 3, 3));
  EXPECT_TRUE(SingleTestRefusal(70000, 70000, 10));
  EXPECT_FALSE(SingleTestRefusal(1000, 1000, 1000));
  // With fewer trials than MinSingleTrials in a condition the test rejected a true race model
  // too often (its area's p up to .2 with 2 trials); the fewest are named.
  EXPECT_FALSE(SingleTestRefusal(20, 20, 20));
  EXPECT_EQ(SingleTestRefusal(25, 19, 30),
            "it has 19 trials in condition Y, and the test holds its error rate from 20 trials "
            "per condition on");
  EXPECT_EQ(SingleTestRefusal(40, 40, 3),
            "it has 3 trials in condition XY, and the test holds its error rate from 20 trials "
            "per condition on");
  int asked = 0;
  EXPECT_FALSE(RunSingleTest(X, Y, Z, 10000, 1, [&] { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
}

TEST(SingleSubjectTest, ThroughTheLibraryForEverySubjectAlsoOne) {
  SimulationSettings simulation;
  simulation.subjects = 3;
  simulation.trials = 40;
  Study study = Must(SimulateStudy(simulation, 3));
  Settings settings;
  settings.percentiles = 5;
  settings.soaY = 20.4;  // the bound's shift: whole ms, 20
  settings.single = SingleSettings{199, 5};
  const AnalysisResult result = Analyze(study, settings);
  ASSERT_TRUE(result.ok) << result.failureCause;
  ASSERT_TRUE(result.single.ran);
  ASSERT_EQ(result.single.subjects.size(), 3u);
  for (std::size_t s = 0; s < 3; ++s) {
    const StudySubject& subject = study.subjects[s];
    std::vector<double> y = subject.y.rts;
    for (double& v : y) v += 20;
    const auto alone = RunSingleTest(subject.x.rts, y, subject.xy.rts, 199, 5);
    EXPECT_EQ(result.single.subjects[s].d, alone->d);
    EXPECT_EQ(result.single.subjects[s].p, alone->p);
    EXPECT_EQ(result.single.subjects[s].nXY, 40);
  }
  // One subject: the group tests need two, this one does not.
  study.subjects.resize(1);
  const AnalysisResult one = Analyze(study, settings);
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.single.subjects.size(), 1u);
  EXPECT_EQ(one.single.subjects[0].d, result.single.subjects[0].d);
  // Cancelled: no section, a message.
  settings.single->resamples = 100000;
  settings.progress = [](long long done, long long) { return done < 1000; };
  const AnalysisResult cancelled = Analyze(study, settings);
  ASSERT_TRUE(cancelled.ok);
  EXPECT_FALSE(cancelled.single.ran);
  EXPECT_TRUE(std::any_of(cancelled.messages.begin(), cancelled.messages.end(),
                          [](const Message& m) { return m.code == MessageCode::SingleCancelled; }));
  settings.progress = nullptr;
  settings.single->resamples = 0;
  EXPECT_FALSE(Analyze(study, settings).ok);
}

}  // namespace
}  // namespace quellon
