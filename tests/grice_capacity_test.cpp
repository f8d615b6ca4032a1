#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "engine_steps.h"
#include "methods/capacity.h"
#include "methods/grice_bound.h"
#include "report/results_report.h"

namespace quellon {
namespace {

using testing::NewRunState;

// Rows of (X, Y, Z) per subject at one percentile point.
std::unique_ptr<AnalysisWork> OnePoint(const std::vector<std::array<double, 3>>& rows, double soaX,
                                       double soaY) {
  auto state = NewRunState();
  state->NSubjects = static_cast<int>(rows.size());
  state->NPctiles = 1;
  state->SizeResultTables();
  state->SOAX = soaX;
  state->SOAY = soaY;
  for (int s = 1; s <= state->NSubjects; ++s) {
    const auto& r = rows[s - 1];
    state->SubjectResults[s][1] = {r[0], r[1], r[2], 0.0};
  }
  return state;
}

// Worked by hand: the bound is the smaller of X and Y, each shifted by its SOA rounded to a
// whole ms (halves to even); t = mean(Z - G) / sd * sqrt(n).
TEST(GriceBoundTest, HandWorkedCases) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> rows;
    double soaX, soaY;
    std::vector<double> bounds;
    double meanGrice, t, p;
    bool significant;
  };
  const std::vector<Case> cases = {
      // G = 300, 310; Z - G = 10, 20: mean 15, sd sqrt(50); t = 15 / sqrt(50) * sqrt(2) = 3;
      // one degree of freedom: p = 1 - 2/pi atan(3).
      {"two subjects, no SOAs",
       {{300, 320, 310}, {330, 310, 330}},
       0,
       0,
       {300, 310},
       305,
       3.0,
       1 - 2 / M_PI * std::atan(3.0),
       false},
      // SOA X -20.4 -> -20, SOA Y 15.5 -> 16: G = min(280, 336) = 280, min(310, 316) = 310.
      {"two subjects, SOAs of both signs",
       {{300, 320, 290}, {330, 300, 300}},
       -20.4,
       15.5,
       {280, 310},
       295,
       0.0,
       1.0,
       false},
      // Z - G = 10, 11, 12: mean 11, sd 1, t = 11 sqrt(3); two df: p = 1 - t / sqrt(2 + t^2).
      {"three subjects, Z slower than the faster single target",
       {{300, 400, 310}, {400, 300, 311}, {305, 305, 317}},
       0,
       0,
       {300, 300, 305},
       (300 + 300 + 305) / 3.0,
       11 * std::sqrt(3.0),
       1 - 11 * std::sqrt(3.0) / std::sqrt(2 + 363.0),
       true},
      // SOA Y -30 makes Y the faster: G = 270, 280, 290; Z - G = -10, -10, -12: mean -32/3,
      // sd sqrt(4/3), t = -32/3 / sqrt(4/3) * sqrt(3) = -16.
      {"three subjects, Z faster, negative SOA",
       {{300, 300, 260}, {310, 310, 270}, {320, 320, 278}},
       0,
       -30,
       {270, 280, 290},
       280,
       -16.0,
       0.0,
       false},
  };
  for (const Case& c : cases) {
    auto state = OnePoint(c.rows, c.soaX, c.soaY);
    for (int s = 1; s <= state->NSubjects; ++s)
      EXPECT_EQ(GriceBound(*state, s, 1), c.bounds[s - 1]) << c.name << " subject " << s;
    ComputeGriceBound(*state);
    const GriceTable& g = state->Grice;
    EXPECT_TRUE(g.ran);
    EXPECT_DOUBLE_EQ(g.MeanGrice[1], c.meanGrice) << c.name;
    EXPECT_NEAR(g.t[1], c.t, 1e-9) << c.name;
    if (c.p > 0) {
      EXPECT_NEAR(g.p[1], c.p, 1e-9) << c.name;
    }
    EXPECT_EQ(g.Significant[1], c.significant) << c.name;
  }
}

// The UCIP test worked by hand on tiny samples (see the comments for each value v).
TEST(CapacityTest, UcipHandWorked) {
  // Z = {1, 2}, X = {2}, Y = {3}.
  // v = 1: n = (2, 1, 1), W = 2 * 2 / 4 = 1; Z's value adds 1/2 (variance 1/4).
  // v = 2: n = (1, 1, 1), W = 2/3; Z adds 2/3 and X subtracts 2/3 (variance 4/9 each).
  // v = 3: n_Z = 0, so W = 0.
  CapacityStatistic a = UcipTest({1, 2}, {2}, {3});
  EXPECT_NEAR(a.z, 0.5 / std::sqrt(0.25 + 8.0 / 9), 1e-12);
  // Ties: Z = {2, 2}, X = {2, 3}, Y = {1}.
  // v = 1: n = (2, 2, 1), W = 2 * 3 / 5 = 1.2; Y subtracts 1.2 (variance 1.44).
  // v = 2: n = (2, 2, 0), W = 1; each of Z's two 2s adds 1/2 (variance 1/4 each), X's 2
  //        subtracts 1/2 (variance 1/4).
  // v = 3: n_Z = 0, W = 0.
  CapacityStatistic b = UcipTest({2, 2}, {2, 3}, {1});
  EXPECT_NEAR(b.z, -0.7 / std::sqrt(2.19), 1e-12);
  EXPECT_NEAR(b.p, std::erfc(0.7 / std::sqrt(2.19) / std::sqrt(2.0)), 1e-12);
  EXPECT_EQ(CapacityWord(b), "unlimited capacity");
  // No variance at all: z 0, p 1.
  CapacityStatistic none = UcipTest({}, {1}, {2});
  EXPECT_EQ(none.z, 0.0);
  EXPECT_EQ(none.p, 1.0);
}

TEST(CapacityTest, WordsAndStouffer) {
  EXPECT_NEAR(TwoSidedNormalP(1.959963984540054), 0.05, 1e-12);
  EXPECT_EQ(CapacityWord({2.5, 0.0124}), "super capacity");
  EXPECT_EQ(CapacityWord({-2.5, 0.0124}), "limited capacity");
  EXPECT_EQ(CapacityWord({1.9, 0.0574}), "unlimited capacity");
  std::vector<CapacitySubject> subjects(3);
  for (int s = 0; s < 3; ++s) subjects[s].test.z = s + 1.0;
  const CapacityStatistic group = StoufferZ(subjects);
  EXPECT_NEAR(group.z, 6 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(group.p, TwoSidedNormalP(group.z), 1e-15);
}

// C(t) against its definition, computed the slow way for random samples with many ties.
TEST(CapacityTest, CoefficientMatchesItsDefinition) {
  std::mt19937 rng(7);
  auto draw = [&](int n, int lo, int hi) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k) v.push_back(std::uniform_int_distribution<int>(lo, hi)(rng));
    std::sort(v.begin(), v.end());
    return v;
  };
  auto nelsonAalen = [](const std::vector<double>& a, double t) {
    double h = 0;
    for (double v : a) {
      if (v > t) continue;
      const double atRisk =
          static_cast<double>(std::count_if(a.begin(), a.end(), [&](double u) { return u >= v; }));
      h += 1 / atRisk;
    }
    return h;
  };
  for (int round = 0; round < 30; ++round) {
    const auto z = draw(1 + round % 9, 10, 25), x = draw(1 + round % 7, 12, 30),
               y = draw(round % 5, 8, 28);
    std::map<double, double> expected;
    for (const auto* a : {&z, &x, &y})
      for (double t : *a) {
        const double single = nelsonAalen(x, t) + nelsonAalen(y, t);
        const double c = single > 0 ? nelsonAalen(z, t) / single : 0;
        if (single > 0 && c > 0) expected[t] = c;
      }
    const std::vector<CapacityPoint> curve = CapacityCoefficient(z, x, y, 1000);
    ASSERT_EQ(curve.size(), expected.size()) << "round " << round;
    std::size_t k = 0;
    for (const auto& [t, c] : expected) {
      EXPECT_EQ(curve[k].t, t);
      EXPECT_NEAR(curve[k].c, c, 1e-12) << "round " << round << " t " << t;
      ++k;
    }
    // Thinned for a figure: never more than about the limit, the last point kept.
    const std::vector<CapacityPoint> thin = CapacityCoefficient(z, x, y, 4);
    if (!curve.empty()) {
      EXPECT_LE(thin.size(), 5u);
      EXPECT_EQ(thin.back().t, curve.back().t);
    }
  }
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// AND design, worked on paper: XY = {100}, X = {100}, Y = {200}.
// At 100: G_XY = 1, G_X = 1, G_Y = 0, W = 1 (1 + 0) / 2 = 1/2; XY adds -1/2, X +1/2, each 1/4
// to the variance. At 200: G = 1, 1, 1, W = 2/3; Y adds +2/3 and 4/9.
// z = (2/3) / sqrt(1/4 + 1/4 + 4/9) = (2/3) / sqrt(17/18).
TEST(AndCapacityTest, WorkedByHand) {
  const CapacityStatistic s = UcipAndTest({100}, {100}, {200});
  EXPECT_NEAR(s.z, (2.0 / 3) / std::sqrt(17.0 / 18), 1e-12);
}

// The same statistic and C_AND(t) counted directly: G(v) = values at or below v, every value
// one term; K(t) = -sum over values above t of 1 / G.
TEST(AndCapacityTest, AgreesWithDirectCounting) {
  const std::vector<double> xy = {100, 200, 200, 260}, x = {150, 250, 310},
                            y = {120, 200, 300, 330};
  auto G = [](const std::vector<double>& s, double v) {
    return static_cast<double>(std::count_if(s.begin(), s.end(), [&](double u) { return u <= v; }));
  };
  long double numer = 0, var = 0;
  const std::vector<double>* samples[3] = {&xy, &x, &y};
  for (int k = 0; k < 3; ++k) {
    for (double v : *samples[k]) {
      const double gxy = G(xy, v), gx = G(x, v), gy = G(y, v);
      const double w = gxy * (gx + gy) / (gxy + gx + gy);
      const double term = w / G(*samples[k], v);
      numer += k == 0 ? -term : term;
      var += term * term;
    }
  }
  EXPECT_NEAR(UcipAndTest(xy, x, y).z, static_cast<double>(numer / std::sqrt(var)), 1e-12);
  auto K = [&](const std::vector<double>& s, double t) {
    double sum = 0;
    for (double v : s)
      if (v > t) sum += 1.0 / G(s, v);
    return -sum;
  };
  const std::vector<CapacityPoint> curve = AndCapacityCoefficient(xy, x, y);
  ASSERT_FALSE(curve.empty());
  for (const CapacityPoint& point : curve) {
    const double c = (K(x, point.t) + K(y, point.t)) / K(xy, point.t);
    EXPECT_NEAR(point.c, c, 1e-12) << point.t;
  }
}

}  // namespace
}  // namespace quellon
