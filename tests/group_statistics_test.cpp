/*
 * Builds small in-memory runs, passes them through ComputeGroupStatistics and compares the means,
 * paired t and DiffSD it leaves in the run state with values worked out beforehand. IsSignificant
 * then reads the same state, so it needs TValues and the subject count in place first.
 * FProbability is checked by itself against reference tail probabilities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/group_statistics.h"
#include "engine_steps.h"

namespace quellon {
namespace {

using testing::NewRunState;

// One percentile point; subject s has Z = 300 and Bound = 300 + differences[s].
std::unique_ptr<AnalysisWork> WithDifferences(const std::vector<double>& differences) {
  auto state = NewRunState();
  state->NSubjects = static_cast<int>(differences.size());
  state->NPctiles = 1;
  // SizeResultTables takes no arguments, so both counts must be set before it.
  state->SizeResultTables();
  // Subjects and percentile points count from 1, the differences from 0.
  for (int s = 1; s <= state->NSubjects; ++s) {
    state->SubjectResults[s][1] = {400, 410, 300, 300 + differences[s - 1]};
  }
  ComputeGroupStatistics(*state);
  return state;
}

TEST(GroupStatistics, PairedTAndSignificance) {
  struct Case {
    const char* name;
    std::vector<double> differences;
    double t;
    double sd;  // DiffSD; for zero spread the corrected sum of squares
    bool significant;
  };
  // t is mean / (DiffSD / sqrt(n)): for 10, 20, 30 that is 20 / (10 / sqrt(3)) = 3.464, and t
  // squared = 12 is the F(1, 2) row in the FProbability cases. With no spread the expected t is
  // 1000 times the difference. Only a positive t may be marked, so -5000 is not significant.
  const std::vector<Case> cases = {
      {"three subjects, p = 0.0742", {10, 20, 30}, 3.4641016151377544, 10.0, false},
      {"four subjects, p = 0.0305", {10, 20, 30, 40}, 3.8729833462074170, 12.909944487358056, true},
      {"constant positive difference", {5, 5, 5}, 5000.0, 0.0, true},
      {"constant negative difference", {-5, -5, -5}, -5000.0, 0.0, false},
      {"constant zero difference", {0, 0, 0}, 0.0, 0.0, false},
      {"one subject", {25}, 0.0, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = WithDifferences(c.differences);
    // The tolerance grows with t: 5e-9 at 5000, 1e-12 for values up to 1.
    EXPECT_NEAR(state->TValues[1], c.t, 1e-12 * std::max(1.0, std::abs(c.t)));
    EXPECT_NEAR(state->DiffSD[1], c.sd, 1e-9);
    EXPECT_EQ(IsSignificant(*state, 1), c.significant);
    EXPECT_EQ(state->MeanResults[1].x, 400);
    EXPECT_EQ(state->MeanResults[1].xy, 300);
  }
}

TEST(GroupStatistics, MeansAreRunningDoubleSumsOverSubjects) {
  auto state = NewRunState();
  state->NSubjects = 3;
  state->NPctiles = 2;
  state->SizeResultTables();
  const PointValues rows[3][2] = {{{300, 310, 280, 290}, {400, 420, 395, 380}},
                                  {{320, 330, 285, 301}, {450, 440, 430, 425}},
                                  {{310, 305, 290, 302.5}, {420, 415, 410, 405}}};
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 2; ++i) state->SubjectResults[s + 1][i + 1] = rows[s][i];
  ComputeGroupStatistics(*state);
  // 893.5 is 290 + 301 + 302.5, the first point's bounds.
  EXPECT_DOUBLE_EQ(state->MeanResults[1].bound, 893.5 / 3);
  // Bound minus Z is 10, 16, 12.5 here: mean 12.833, sd 3.014, t = 7.375.
  EXPECT_NEAR(state->TValues[1], 7.375, 5e-4);
  EXPECT_NEAR(state->TValues[2], -2.5, 5e-4);
}

TEST(FProbabilityTest, KnownValues) {
  struct Case {
    int m, n;
    double x, p, tolerance;
  };
  // Reference values: the regularised incomplete beta function to 30 digits.
  const Case cases[] = {
      {1, 2, 12, 0.074179900227448534, 1e-13},
      {1, 3, 15, 0.030466291662170989, 1e-13},
      {2, 2, 19, 0.05, 1e-15},
      {1, 1, 1, 0.5, 1e-15},
      {4, 4, 1, 0.5, 1e-15},
      {1, 9, 5.116644, 0.050012845502454608, 1e-13},
      {3, 5, 2.0, 0.23262391800007854, 1e-13},
      {2, 7, 4.737, 0.050008798945668038, 1e-13},
      {5, 10, 3.326, 0.049993284743932870, 1e-13},
      {1, 30, 4.171, 0.049996826540063747, 1e-13},
      {1, 2, 0, 1.0, 0},
      {0, 2, 3, 1.0, 0},
      {2, 0, 3, 1.0, 0},
      {1, 5, -1, 1.0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(FProbability(c.m, c.n, c.x), c.p, c.tolerance)
        << "F(" << c.m << ", " << c.n << ", " << c.x << ")";
  }
  EXPECT_EQ(FProbability(1, 5, std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(Significance, ProbabilityOfExactlyFivePercentIsNotSignificant) {
  // F(1, 1) has P(F > x) = 1 - 2/pi * atan(sqrt(x)); solve for 0.05 and check both sides.
  auto state = NewRunState();
  // Two subjects give the one degree of freedom that the closed form assumes.
  state->NSubjects = 2;
  state->NPctiles = 1;
  state->SizeResultTables();
  // About 12.706; t is written straight into TValues, and the 1e-9 nudges keep rounding from
  // deciding the outcome.
  const double t = std::tan((1 - 0.05) * std::acos(-1.0) / 2);  // two-tailed 5% point, 1 df
  state->TValues[1] = t * (1 + 1e-9);
  EXPECT_TRUE(IsSignificant(*state, 1));
  state->TValues[1] = t * (1 - 1e-9);
  EXPECT_FALSE(IsSignificant(*state, 1));
}

}  // namespace
}  // namespace quellon
