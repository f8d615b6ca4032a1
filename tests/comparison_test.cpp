// The comparisons' library room: Student's t for any df, Welch's and the paired t of the
// subjects' corrected differences, the figure's intervals, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "outcome_checks.h"
#include "quellon/comparison.h"
#include "quellon/comparison_report.h"

namespace quellon {
namespace {

using testing::Must;

// Checks comparisons of simulated studies against statistics recomputed from the per-subject
// differences that the result carries. Each simulated subject gets one base time, around which the
// x, y (10 slower) and xy (30 + shift faster) trials scatter with normal and exponential noise.
// The seed fixes the engine, but the C++ standard leaves the distributions' algorithms open, so no
// t of a simulated study is written as a constant; it is rebuilt from d, dA or dB. Refusals are
// recognised by a fragment of their error text.
Study Simulated(int subjects, int trials, double shift, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0, 1);
  std::exponential_distribution<double> exponential(1.0 / 80);
  Study study;
  for (int s = 0; s < subjects; ++s) {
    StudySubject subject;
    subject.label = "S";
    subject.label += std::to_string(seed);
    subject.label += '-';
    subject.label += std::to_string(s);
    const double mu = 400 + 30 * normal(rng);
    for (int k = 0; k < trials; ++k) {
      subject.x.rts.push_back(std::round(mu + 40 * normal(rng) + exponential(rng)));
      subject.y.rts.push_back(std::round(mu + 10 + 40 * normal(rng) + exponential(rng)));
      subject.xy.rts.push_back(std::round(mu - 30 - shift + 40 * normal(rng) + exponential(rng)));
    }
    study.subjects.push_back(subject);
  }
  return study;
}

TEST(ComparisonTest, StudentTForAnyDegreesOfFreedom) {
  // scipy.stats.t.sf(|t|, df) * 2.
  const struct {
    // df is a double because Welch's formula gives fractional values. The row with t = -1.2 checks
    // that the sign is ignored.
    double t, df, p;
  } cases[] = {{2, 10, 0.07338803477074039},
               {2.5, 7.3, 0.039650234665600415},
               {0.3, 1.5, 0.8004721968035848},
               {8, 3.7, 0.0018250909626747332},
               {-1.2, 42.9, 0.23672445059461808}};
  // The tolerance is relative, so a small p is held to as many digits as a large one: for p =
  // 0.0018 it is about 1.8e-15.
  for (const auto& c : cases) EXPECT_NEAR(StudentTwoSidedP(c.t, c.df), c.p, 1e-12 * c.p) << c.df;
  EXPECT_TRUE(std::isnan(StudentTwoSidedP(1, 0)));
}

TEST(ComparisonTest, WelchAndPairedFromTheSubjectsDifferences) {
  const Study a = Simulated(6, 40, 10, 1), b = Simulated(5, 60, 0, 2);
  Settings analysis;
  analysis.percentiles = 4;
  ComparisonSettings settings;
  // Eleven subjects can be split into 6 and 5 in 462 ways, more than 200, so the full count is
  // used here; the six paired subjects further down have only 64 sign vectors.
  settings.permutations = 200;
  const Comparison groups = Must(CompareGroups(a, b, analysis, settings));
  ASSERT_EQ(groups.points.size(), 4u);
  ASSERT_EQ(groups.subjects.size(), 11u);
  for (std::size_t k = 0; k < groups.points.size(); ++k) {
    double ma = 0, mb = 0, va = 0, vb = 0;
    for (const ComparisonSubject& s : groups.subjects) (s.group == 0 ? ma : mb) += s.d[k];
    ma /= 6;
    mb /= 5;
    for (const ComparisonSubject& s : groups.subjects)
      (s.group == 0 ? va : vb) += std::pow(s.d[k] - (s.group == 0 ? ma : mb), 2);
    // The sum of squares over (n - 1) * n is the squared standard error of a group's mean, for n =
    // 6 and n = 5. The two are added without pooling, and the df weigh each by its own n - 1.
    va /= 5 * 6;
    vb /= 4 * 5;
    const ComparisonRow& row = groups.rows[k];
    EXPECT_NEAR(row.t, (ma - mb) / std::sqrt(va + vb), 1e-9);
    EXPECT_NEAR(row.df, std::pow(va + vb, 2) / (va * va / 5 + vb * vb / 4), 1e-9);
    EXPECT_GT(row.pFwer, 0.0);
    EXPECT_LE(row.pFwer, 1.0);
  }
  EXPECT_EQ(groups.permutations, 200);

  // Within subjects: the same subjects at two levels; d = dA - dB, its paired t.
  const Study levelB = Simulated(6, 40, 0, 3);
  Study levelA = Simulated(6, 30, 15, 4);
  // Trial counts may differ between the levels, here 30 against 40 per condition; the number of
  // subjects may not.
  const Comparison levels = Must(CompareLevels(levelA, levelB, analysis, settings));
  for (std::size_t k = 0; k < levels.points.size(); ++k) {
    double m = 0, v = 0;
    for (const ComparisonSubject& s : levels.subjects) {
      EXPECT_DOUBLE_EQ(s.d[k], s.dA[k] - s.dB[k]);
      m += s.d[k] / 6;
    }
    for (const ComparisonSubject& s : levels.subjects) v += std::pow(s.d[k] - m, 2) / 5;
    EXPECT_NEAR(levels.rows[k].t, m / std::sqrt(v / 6), 1e-9);
  }
  EXPECT_TRUE(levels.exact);  // 2^6 sign vectors within the 200
  EXPECT_EQ(levels.permutations, 64);

  // The figure: each level's mean with mean ± t(.975, 5) SE.
  const ComparisonFigure figure = BuildComparisonFigure(levels);
  ASSERT_EQ(figure.series.size(), 2u);
  double mean = 0, ss = 0;
  for (const ComparisonSubject& s : levels.subjects) mean += s.dA[0] / 6;
  for (const ComparisonSubject& s : levels.subjects) ss += std::pow(s.dA[0] - mean, 2);
  EXPECT_NEAR(figure.series[0].mean[0].y, mean, 1e-9);
  // The interval rests on the spread of dA alone, not on the paired differences: ss / 5 is the
  // variance over six subjects, and dividing by 6 gives the squared SE of their mean.
  EXPECT_NEAR(figure.series[0].high[0] - mean, 2.5705818366147395 * std::sqrt(ss / 5 / 6), 1e-6);
}

TEST(ComparisonTest, Refusals) {
  Settings analysis;
  analysis.percentiles = 4;
  ComparisonSettings settings;
  settings.permutations = 50;
  // With 30 trials per condition for 4 percentiles, the number of subjects is what these two
  // studies lack: a group of one has no variance to estimate.
  const Study two = Simulated(2, 30, 0, 5), one = Simulated(1, 30, 0, 6);
  EXPECT_NE(testing::ErrorText(CompareGroups(two, one, analysis, settings)).find("at least 2"),
            std::string::npos);
  EXPECT_NE(testing::ErrorText(CompareLevels(two, Simulated(3, 30, 0, 7), analysis, settings))
                .find("different subjects"),
            std::string::npos);
  analysis.percentiles = 30;  // too many for 5 trials
  EXPECT_NE(testing::ErrorText(CompareGroups(Simulated(3, 5, 0, 8), two, analysis, settings))
                .find("cannot be estimated"),
            std::string::npos);
}

}  // namespace
}  // namespace quellon
