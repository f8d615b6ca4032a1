// The vertical test's pieces worked by hand: the type-4 quantile, the defective CDF, the
// differences d with SOAs and catch trials, and the maximum-t permutation test.
#include <gtest/gtest.h>

#include <random>

#include "core/analysis_work.h"
#include "engine_steps.h"
#include "methods/vertical.h"

namespace quellon {
namespace {

TEST(VerticalTest, QuantileOfType4) {
  // R: quantile(c(1, 2, 3, 4), p, type = 4).
  const std::vector<double> x = {1, 2, 3, 4};
  struct Row {
    double p, q;
  } rows[] = {{0.1, 1}, {0.25, 1}, {0.5, 2}, {0.6, 2.4}, {0.99, 3.96}, {1.0, 4}};
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(QuantileType4(x, r.p), r.q) << r.p;
}

TEST(VerticalTest, DefectiveCdfCountsOmissions) {
  const std::vector<double> x = {1, 2, 3};
  EXPECT_EQ(DefectiveCdf(x, 4, 0.5), 0.0);
  EXPECT_EQ(DefectiveCdf(x, 4, 2), 0.5);   // right-continuous: 2 counts at 2
  EXPECT_EQ(DefectiveCdf(x, 4, 3), 0.75);  // never 1 with an omission
  EXPECT_EQ(DefectiveCdf(x, 3, 3), 1.0);
}

// Worked on paper: X = {300, 320}; Y = {310, 330} with SOA Y = 10, so Y' = {320, 340};
// XY = {290, 305, 315} and one omission; catch trials {280} and one without a response.
// Pooled {290, 300, 305, 315, 320, 320, 340}, n = 7.
// p = .3: np = 2.1, t = 300 + .1 (305 - 300) = 300.5; F_XY = 1/4, F_X' = 1/2, F_Y' = 0, so
//   d = -.25 without catch trials; F_C(300.5) = F_C(290.5) = 1/2, so d = -.25 + .5 = .25.
// p = .5: np = 3.5, t = 305 + .5 (315 - 305) = 310; F_XY = 2/4, F_X' = 1/2, F_Y' = 0: d = 0;
//   with catch trials F_C(310) + F_C(300) - F_C(310) = 1/2: d = .5.
TEST(VerticalTest, DifferencesWithSoasAndCatchTrials) {
  VerticalSubject subject;
  subject.x = {300, 320};
  subject.y = {320, 340};
  subject.xy = {290, 305, 315};
  subject.omittedXY = 1;
  std::vector<double> times, d;
  VerticalDifferences(subject, {0.3, 0.5}, 0, 10, times, d);
  EXPECT_EQ(times, (std::vector<double>{300.5, 310}));
  EXPECT_EQ(d, (std::vector<double>{-0.25, 0.0}));
  subject.catchTrials = {280};
  subject.omittedCatch = 1;
  VerticalDifferences(subject, {0.3, 0.5}, 0, 10, times, d);
  EXPECT_EQ(d, (std::vector<double>{0.25, 0.5}));
}

// With SOA X = 0 the general form is Gondan & Heckel's
//   F_XY(t) + F_C(t - sY) <= F_X(t) + F_Y(t - sY),
// checked on random samples with omissions at every point.
TEST(VerticalTest, GeneralFormReducesToGondanAndHeckel) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> rt(200, 700);
  auto sample = [&](int n) {
    std::vector<double> v(n);
    for (double& x : v) x = std::round(rt(rng));
    std::sort(v.begin(), v.end());
    return v;
  };
  const double sY = 30;
  VerticalSubject subject;
  subject.x = sample(40);
  const std::vector<double> y = sample(35);
  for (double v : y) subject.y.push_back(v + sY);
  subject.xy = sample(38);
  subject.catchTrials = sample(9);
  subject.omittedX = 3;
  subject.omittedY = 2;
  subject.omittedXY = 1;
  subject.omittedCatch = 11;
  const std::vector<double> points = {0.05, 0.1, 0.2, 0.3, 0.5};
  std::vector<double> times, d;
  VerticalDifferences(subject, points, 0, sY, times, d);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double t = times[k];
    const double gh = DefectiveCdf(subject.xy, 39, t) +
                      DefectiveCdf(subject.catchTrials, 20, t - sY) -
                      DefectiveCdf(subject.x, 43, t) - DefectiveCdf(y, 37, t - sY);
    EXPECT_NEAR(d[k], gh, 1e-15) << points[k];
  }
}

// Three subjects, one point, d = 1, 2, 3: t = mean / (sd / sqrt 3) = 2 / 1 * sqrt 3; of the
// 2^3 sign vectors only all-positive reaches it, so p = 1/8. A second point with d = -1, 0, 1
// has t = 0; the maximum of both points stays below 0 only for the signs (+, -, -), where
// the first point's d are 1, -2, -3 and the second's -1, 0, -1: p = 7/8.
TEST(VerticalTest, MaximumTPermutationTest) {
  auto state = testing::NewRunState();
  testing::FakeHost host;
  VerticalResult& v = state->Vertical;
  v.settings.permutations = 8;
  v.p = {0.1, 0.2};
  v.times = {{300, 350}, {310, 360}, {320, 370}};
  v.d = {{1, -1}, {2, 0}, {3, 1}};
  AnalysisLog log = testing::LogOf(host);
  FinishVerticalTest(*state, log);
  ASSERT_TRUE(v.ran);
  EXPECT_TRUE(v.exact);
  EXPECT_EQ(v.signVectors, 8);
  EXPECT_DOUBLE_EQ(v.t[0], 2 * std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(v.t[1], 0.0);
  EXPECT_EQ(v.pFwer[0], 1.0 / 8);
  EXPECT_EQ(v.pFwer[1], 7.0 / 8);
  EXPECT_EQ(v.meanTime, (std::vector<double>{310, 360}));
  EXPECT_EQ(v.overallP, 1.0 / 8);
}

TEST(VerticalTest, PointsFromLowToHigh) {
  EXPECT_EQ(VerticalPoints({}), (std::vector<double>{0.05, 0.1, 0.15, 0.2, 0.25, 0.3}));
  VerticalSettings one;
  one.low = one.high = 0.2;
  EXPECT_EQ(VerticalPoints(one), std::vector<double>{0.2});
}

}  // namespace
}  // namespace quellon
