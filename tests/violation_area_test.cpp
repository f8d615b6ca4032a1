// The violation area: by hand, the identity A = E_B[T] - mean(XY), the bias correction's
// exact expectation against a brute-force sum, and the group test's sign-flip p.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "methods/violation_area.h"
#include "outcome_checks.h"
#include "quellon/simulation.h"

namespace quellon {
namespace {

using testing::Must;

const std::vector<double> X = {300, 340, 380}, Y = {310, 350}, Z = {290, 305, 320, 400};

TEST(ViolationAreaTest, ByHand) {
  const AreaSubjectResult area = ViolationArea(X, Y, Z);
  EXPECT_NEAR(area.a, -205.0 / 12.0, 1e-12);
  EXPECT_NEAR(area.aPlus, 10.0 / 3.0, 1e-12);
  EXPECT_NEAR(area.aMinus, 245.0 / 12.0, 1e-12);
  EXPECT_NEAR(area.delta, 40.0 / 9.0, 1e-12);
  EXPECT_NEAR(area.aBc, -205.0 / 12.0 - 40.0 / 9.0, 1e-12);
  EXPECT_NEAR(area.meanXY, 328.75, 1e-12);
}

TEST(ViolationAreaTest, AreaIsTheBoundsMeanLessTheXYMean) {
  // Samples with ties across and within conditions and an SOA's shift.
  const std::vector<std::vector<double>> cases[] = {
      {X, Y, Z},
      {{250, 250, 300, 410, 500}, {260.5, 300, 300, 333}, {240, 250, 300, 300, 700}},
      {{400}, {300}, {200}},
  };
  for (const auto& c : cases) {
    std::vector<double> x = c[0], y = c[1], z = c[2];
    for (double& v : y) v += 33;
    std::sort(y.begin(), y.end());
    const AreaSubjectResult area = ViolationArea(x, y, z);
    EXPECT_NEAR(area.a, area.meanBound - area.meanXY, 1e-9);
    EXPECT_NEAR(area.a, area.aPlus - area.aMinus, 1e-9);
    EXPECT_GE(area.delta, 0.0);
  }
}

TEST(ViolationAreaTest, BootstrapBoundIsTheBruteForceExpectation) {
  // Sum over every a and b with the binomial weights written out.
  auto choose = [](int n, int k) {
    double c = 1;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
  };
  for (const auto [cX, nX, cY, nY] : {std::array{1, 3, 1, 2}, std::array{2, 3, 1, 2},
                                      std::array{7, 20, 13, 30}, std::array{40, 41, 1, 50}}) {
    const double pX = static_cast<double>(cX) / nX, pY = static_cast<double>(cY) / nY;
    double expected = 0;
    for (int a = 0; a <= nX; ++a)
      for (int b = 0; b <= nY; ++b)
        expected += choose(nX, a) * std::pow(pX, a) * std::pow(1 - pX, nX - a) * choose(nY, b) *
                    std::pow(pY, b) * std::pow(1 - pY, nY - b) *
                    std::min(nX * nY, a * nY + b * nX) / (nX * nY);
    EXPECT_NEAR(BootstrapBound(cX, nX, cY, nY), expected, 1e-13) << cX << nX << cY << nY;
    // The bound is concave: its expectation under resampling is not above it.
    EXPECT_LE(BootstrapBound(cX, nX, cY, nY),
              std::min(1.0, static_cast<double>(cX) / nX + static_cast<double>(cY) / nY) + 1e-15);
  }
  EXPECT_EQ(BootstrapBound(0, 3, 1, 2), 0.5);  // no X at or below: W/nn = 3/6 itself
}

TEST(ViolationAreaTest, SignFlipTest) {
  // Four subjects, all positive: of the 16 sign vectors only the identity reaches t.
  const SignFlipTest all = OneSidedSignFlipTest({1.0, 2.0, 3.0, 4.0}, 10000, 1);
  EXPECT_TRUE(all.exact);
  EXPECT_EQ(all.signVectors, 16);
  EXPECT_DOUBLE_EQ(all.pSignFlip, 1.0 / 16.0);
  EXPECT_NEAR(all.t, 2.5 / (std::sqrt(5.0 / 3.0) / 2.0), 1e-12);
  EXPECT_LT(all.pT, 0.05);
  // Drawn vectors: the identity first, then the stream; the same seed, the same p.
  const SignFlipTest drawn = OneSidedSignFlipTest({1.0, 2.0, 3.0, 4.0}, 8, 5);
  EXPECT_FALSE(drawn.exact);
  EXPECT_EQ(drawn.signVectors, 8);
  EXPECT_GE(drawn.pSignFlip, 1.0 / 8.0);
  EXPECT_EQ(OneSidedSignFlipTest({1.0, 2.0, 3.0, 4.0}, 8, 5).pSignFlip, drawn.pSignFlip);
  // Negative areas: the one-sided p is large.
  EXPECT_GT(OneSidedSignFlipTest({-1.0, -2.0, -3.0, 0.5}, 10000, 1).pT, 0.9);
}

TEST(ViolationAreaTest, ThroughTheLibrary) {
  SimulationSettings simulation;
  simulation.subjects = 6;
  simulation.trials = 30;
  simulation.shift = 30;
  const Study study = Must(SimulateStudy(simulation, 11));
  Settings settings;
  settings.percentiles = 5;
  settings.area = AreaSettings{10000, 1};
  const AnalysisResult result = Analyze(study, settings);
  ASSERT_TRUE(result.ok) << result.failureCause;
  ASSERT_TRUE(result.area.ran);
  ASSERT_EQ(result.area.subjects.size(), 6u);
  std::vector<double> bc;
  for (std::size_t s = 0; s < 6; ++s) {
    const StudySubject& subject = study.subjects[s];
    std::vector<double> x = subject.x.rts, y = subject.y.rts, z = subject.xy.rts;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::sort(z.begin(), z.end());
    const AreaSubjectResult alone = ViolationArea(x, y, z);
    EXPECT_EQ(result.area.subjects[s].aBc, alone.aBc);
    bc.push_back(alone.aBc);
  }
  // 2^6 = 64 vectors, all of them; 30 ms beyond the bound is found.
  EXPECT_TRUE(result.area.exact);
  EXPECT_EQ(result.area.signVectors, 64);
  EXPECT_EQ(result.area.aBc.t, OneSidedSignFlipTest(bc, 10000, 1).t);
  EXPECT_GT(result.area.aBc.mean, 0);
  EXPECT_LT(result.area.aBc.pSignFlip, 0.05);
  EXPECT_LT(result.area.a.mean - result.area.aBc.mean, result.area.a.mean);
}

}  // namespace
}  // namespace quellon
