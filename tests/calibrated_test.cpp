// The calibrated test: resamples drawn at the subject's own race-model bound (shifted by the
// SOAs as the bound is), their mean against the exact distribution they are drawn from, the
// family-wise p of a case worked by hand, and the test's refusals, cancel and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/distribution.h"
#include "core/percentiles.h"
#include "core/resampling.h"
#include "methods/calibrated.h"
#include "outcome_checks.h"
#include "quellon/analysis.h"
#include "quellon/simulation.h"
#include "report/csv_export.h"
#include "report/results_report.h"

namespace quellon {
namespace {

using testing::Must;

using Scratch = std::array<Distribution, 3>;

std::unique_ptr<Scratch> MakeScratch() {
  return std::make_unique<Scratch>();
}

TEST(CalibratedTest, ResampledXYComesFromTheBoundOfTheShiftedSamples) {
  // One value per condition: every resample of X and Y is the sample itself, and XY drawn at
  // the bound is the earlier of X + SOA X and Y + SOA Y, where the bound (shifted by the same
  // rounded SOAs) reaches .5 too. So Bound - Z is 0 in every resample, whatever the SOAs.
  struct Row {
    const char* name;
    double soaX, soaY;
  };
  const auto scratch = MakeScratch();
  for (const Row& row :
       {Row{"no SOAs", 0, 0}, Row{"X later, Y first", 150, 0}, Row{"Y far later", 0, 300},
        Row{"X earlier", -50, 0}, Row{"a half rounds to even", 98.5, 0}}) {
    SCOPED_TRACE(row.name);
    const ResampledDifferences r =
        ResampleAtTheBound({100}, {200}, 3, row.soaX, row.soaY, {0.5}, 20, 1, *scratch);
    ASSERT_EQ(r.d.size(), 20u);
    for (double d : r.d) EXPECT_EQ(d, 0.0);
  }
}

// Fills a distribution with values and tabulates it.
void Tabulate(Distribution& dist, const std::vector<double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) dist.Values[k + 1] = values[k];
  dist.NValues = static_cast<int>(values.size());
  TabulateDistribution(dist);
}

TEST(CalibratedTest, ResamplesFollowTheirDistribution) {
  // X = 100 140, Y = 110 170, two XY trials, the median. X* and Y* are each one of four
  // ordered pairs; the bound is 1/2 at 100 and 1 at 110, so XY* is 100 or 110, each with 1/2:
  // 64 equally likely resamples. The mean of Bound* - Z* over those whose median can be
  // estimated is what many resamples' mean must approach.
  const std::vector<double> x = {100, 140}, y = {110, 170}, xyValues = {100, 110};
  const auto scratch = MakeScratch();
  Scratch& s = *scratch;
  double sum = 0.0;
  int counted = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      for (int c = 0; c < 4; ++c) {
        Tabulate(s[0], {x[a & 1], x[a >> 1]});
        Tabulate(s[1], {y[b & 1], y[b >> 1]});
        Tabulate(s[2], {xyValues[c & 1], xyValues[c >> 1]});
        const auto bound = EstimateBoundPercentile(s[0], s[1], 0, 0, 0.5);
        const auto z = EstimatePercentile(s[2], 0.5);
        if (!bound || !z) continue;
        sum += *bound - *z;
        ++counted;
      }
  ASSERT_GT(counted, 0);
  const double exact = sum / counted;
  const int resamples = 40000;
  const ResampledDifferences r = ResampleAtTheBound(x, y, 2, 0, 0, {0.5}, resamples, 3, s);
  ASSERT_EQ(r.d.size(), static_cast<std::size_t>(resamples));
  double mean = 0.0, squares = 0.0;
  for (double d : r.d) mean += d;
  mean /= resamples;
  for (double d : r.d) squares += (d - mean) * (d - mean);
  const double se = std::sqrt(squares / (resamples - 1) / resamples);
  EXPECT_NEAR(mean, exact, 4 * se) << "exact " << exact;
  // The same seed draws the same resamples; another does not.
  EXPECT_EQ(ResampleAtTheBound(x, y, 2, 0, 0, {0.5}, 50, 3, s).d,
            std::vector<double>(r.d.begin(), r.d.begin() + 50));
  EXPECT_NE(ResampleAtTheBound(x, y, 2, 0, 0, {0.5}, 50, 4, s).d,
            std::vector<double>(r.d.begin(), r.d.begin() + 50));
}

// The resamples as drawn one after another: each resample draws X, Y and XY values from the
// stream until every point can be estimated.
std::vector<double> DrawnInTurn(const std::vector<double>& x, const std::vector<double>& y,
                                std::size_t nXY, const std::vector<double>& points, int resamples,
                                std::uint64_t seed, int& redrawn) {
  const auto scratch = MakeScratch();
  Scratch& s = *scratch;
  const EmpiricalBound bound(x, y);
  std::uint64_t state = seed;
  std::vector<double> d;
  redrawn = 0;
  for (int b = 0; b < resamples; ++b) {
    for (bool estimated = false; !estimated;) {
      std::vector<double> drawn[3];
      for (std::size_t k = 0; k < x.size(); ++k) drawn[0].push_back(x[Below(state, x.size())]);
      for (std::size_t k = 0; k < y.size(); ++k) drawn[1].push_back(y[Below(state, y.size())]);
      for (std::size_t k = 0; k < nXY; ++k) drawn[2].push_back(bound.Draw(state));
      for (int c = 0; c < 3; ++c) Tabulate(s[c], drawn[c]);
      std::vector<double> here;
      for (const double p : points) {
        const auto b = EstimateBoundPercentile(s[0], s[1], 0, 0, p);
        const auto z = EstimatePercentile(s[2], p);
        if (b && z) here.push_back(*b - *z);
      }
      estimated = here.size() == points.size();
      redrawn += !estimated;
      if (estimated) d.insert(d.end(), here.begin(), here.end());
    }
  }
  return d;
}

TEST(CalibratedTest, ThreadsDrawTheSameResamples) {
  // Two XY trials: many resamples draw again (their median cannot be estimated), so the
  // runs on threads start where the stream would stand without redraws and the resamples are
  // put together after them. The resamples drawn in turn, and the same failing point.
  const std::vector<double> x = {100, 140, 141}, y = {110, 170}, none = {100, 140}, late = {170};
  const auto scratch = MakeScratch();
  const ResampledDifferences one = ResampleAtTheBound(x, y, 2, 0, 0, {0.3, 0.5}, 3000, 8, *scratch);
  ASSERT_EQ(one.d.size(), 6000u);
  int redrawn = 0;
  EXPECT_EQ(one.d, DrawnInTurn(x, y, 2, {0.3, 0.5}, 3000, 8, redrawn));
  EXPECT_GT(redrawn, 100);
  for (const int threads : {2, 7}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(ResampleAtTheBound(x, y, 2, 0, 0, {0.3, 0.5}, 3000, 8, *scratch, nullptr, threads).d,
              one.d);
    const ResampledDifferences never =
        ResampleAtTheBound(none, late, 2, 0, 0, {0.5, 0.01}, 3000, 1, *scratch, nullptr, threads);
    EXPECT_EQ(never.failedPoint, 1);
    EXPECT_TRUE(never.d.empty());
    int asked = 0;
    EXPECT_TRUE(
        ResampleAtTheBound(
            x, y, 2, 0, 0, {0.5}, 1000000, 1, *scratch, [&](int) { return ++asked < 3; }, threads)
            .cancelled);
  }
}

TEST(CalibratedTest, APointNoResampleCanEstimateStopsAndACancelStops) {
  const auto scratch = MakeScratch();
  // Two XY times never reach down to the first percentile.
  const ResampledDifferences never =
      ResampleAtTheBound({100, 140}, {110, 170}, 2, 0, 0, {0.5, 0.01}, 10, 1, *scratch);
  EXPECT_EQ(never.failedPoint, 1);
  EXPECT_TRUE(never.d.empty());
  int asked = 0;
  const ResampledDifferences cancelled =
      ResampleAtTheBound({100, 140}, {110, 170}, 2, 0, 0, {0.5}, 100000, 1, *scratch,
                         [&](int) { return ++asked < 3; });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(asked, 3);
}

// Two subjects of one RT per condition: X 100, Y 200 and XY as given.
Study TwoSubjects(double xy1, double xy2) {
  Study study;
  study.subjects.push_back({"", {{100}}, {{200}}, {{xy1}}, {}});
  study.subjects.push_back({"", {{100}}, {{200}}, {{xy2}}, {}});
  return study;
}

TEST(CalibratedTest, HandWorkedFamilyWiseP) {
  // Every resample equals the data (one RT each) and XY* is 100, on the bound: the bias is 0,
  // every resampled study's t is 0. Bound - Z = 10 and 20 ms: t = 15 / (7.0711 / sqrt 2) = 3,
  // which no resampled study reaches: p = 1 / (K + 1). XY slower than the bound (-10, -20 ms):
  // t = -3, which every resampled study reaches: p = 1.
  Settings settings;
  settings.percentiles = 1;
  settings.calibrated = CalibratedSettings{99, 0.0, 1.0, 5};
  const AnalysisResult faster = Analyze(TwoSubjects(90, 80), settings);
  ASSERT_TRUE(faster.ok) << faster.failureCause;
  const CalibratedResult& c = faster.calibrated;
  ASSERT_TRUE(c.ran);
  EXPECT_TRUE(c.tested[0]);
  EXPECT_DOUBLE_EQ(c.bias[0], 0.0);
  EXPECT_DOUBLE_EQ(c.bound[0], 100.0);
  EXPECT_DOUBLE_EQ(c.subjects[1][0], 100.0);
  EXPECT_NEAR(c.t[0], 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(c.p[0], 1.0 / 100);
  EXPECT_DOUBLE_EQ(c.overallP, 1.0 / 100);
  const AnalysisResult slower = Analyze(TwoSubjects(110, 120), settings);
  ASSERT_TRUE(slower.calibrated.ran);
  EXPECT_NEAR(slower.calibrated.t[0], -3.0, 1e-12);
  EXPECT_DOUBLE_EQ(slower.calibrated.p[0], 1.0);

  // The report's section and the CSV's columns; without the test both are as before.
  const std::string report = ReportText(faster);
  EXPECT_NE(report.find("Calibrated test of the largest t over percentiles 0.000 to 1.000:\r\n"
                        "each bound less its bias at the race-model bound, p from 99 studies\r\n"
                        "resampled there (seed 5)\r\n"
                        "  Pct   Bound    Bias       t  p(max)\r\n"
                        "=====  ======  ======  ======  ======\r\n"
                        "0.500  100.00    0.00   3.000 0.0100 !!\r\n"
                        "\r\n"
                        "Conclusion: Significant violation, family-wise p = 0.0100\r\n"
                        "(99 resampled studies give no p below 1/100 = 0.0100.)\r\n"),
            std::string::npos)
      << report;
  const std::string csv = ResultsCsv(faster);
  EXPECT_NE(csv.find("capacity_p,bound_cal,t_cal,p_cal\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",100,3,0.01\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n2,0.5,100,200,80,100,,,,,20,,,,,,,100,,\r\n"), std::string::npos) << csv;
  settings.calibrated.reset();
  const AnalysisResult without = Analyze(TwoSubjects(90, 80), settings);
  EXPECT_EQ(ResultsCsv(without).find("bound_cal"), std::string::npos);
  EXPECT_EQ(ReportText(without).find("Calibrated"), std::string::npos);
}

TEST(CalibratedTest, PIsTheShareOfResampledStudiesWhoseLargestTReachesIt) {
  // The test's definition computed directly from each subject's resamples: the bias is their
  // mean; resampled study b's t at a point is the t over subjects of their b-th resample less
  // their bias; a point's p counts the studies whose largest t reaches its observed t.
  SimulationSettings simulation;
  simulation.subjects = 4;
  simulation.trials = 25;
  const Study study = Must(SimulateStudy(simulation, 21));
  Settings settings;
  settings.percentiles = 4;
  settings.soaY = 7;
  const int resamples = 300;
  settings.calibrated = CalibratedSettings{resamples, 0.3, 1.0, 9};
  const AnalysisResult result = Analyze(study, settings);
  ASSERT_TRUE(result.calibrated.ran);
  const std::vector<double> points = {0.375, 0.625, 0.875};  // 0.125 is outside the range
  const int n = 4;
  const auto scratch = MakeScratch();
  std::vector<std::vector<double>> d(n), bias(n, std::vector<double>(3, 0.0));
  for (int s = 0; s < n; ++s) {
    std::vector<double> x = study.subjects[s].x.rts, y = study.subjects[s].y.rts;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    d[s] =
        ResampleAtTheBound(x, y, 25, 0, 7, points, resamples, CalibrationSeed(9, s + 1), *scratch)
            .d;
    for (int b = 0; b < resamples; ++b)
      for (int k = 0; k < 3; ++k) bias[s][k] += d[s][b * 3 + k] / resamples;
  }
  auto t = [&](auto value) {
    double sum = 0, squares = 0;
    for (int s = 0; s < n; ++s) {
      sum += value(s);
      squares += value(s) * value(s);
    }
    const double m = sum / n, ss = squares - n * m * m;
    return m / std::sqrt(ss / (n - 1)) * std::sqrt(double(n));
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(points[k]);
    const std::size_t i = static_cast<std::size_t>(k) + 1;
    const double observed = t(
        [&](int s) { return result.subjects[s][i].bound - bias[s][k] - result.subjects[s][i].xy; });
    EXPECT_NEAR(result.calibrated.t[i], observed, 1e-9);
    int reached = 0;
    for (int b = 0; b < resamples; ++b) {
      double largest = -INFINITY;
      for (int j = 0; j < 3; ++j)
        largest = std::max(largest, t([&](int s) { return d[s][b * 3 + j] - bias[s][j]; }));
      reached += largest >= observed;
    }
    EXPECT_DOUBLE_EQ(result.calibrated.p[i], (1.0 + reached) / (resamples + 1));
  }
}

TEST(CalibratedTest, EachSubjectIsResampledFromItsOwnStream) {
  // A subject's bias does not depend on the other subjects, nor on whether the study is read
  // at once or subject by subject.
  SimulationSettings simulation;
  simulation.subjects = 3;
  simulation.trials = 30;
  const Study study = Must(SimulateStudy(simulation, 11));
  Study changed = study;
  changed.subjects[2] = Must(SimulateStudy(simulation, 12)).subjects[2];
  Settings settings;
  settings.percentiles = 5;
  settings.soaX = 12;
  settings.calibrated = CalibratedSettings{200, 0.2, 1.0, 3};
  const AnalysisResult a = Analyze(study, settings), b = Analyze(changed, settings);
  ASSERT_TRUE(a.calibrated.ran && b.calibrated.ran);
  EXPECT_FALSE(a.calibrated.tested[0]);  // 0.1 is outside the range
  for (std::size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(a.calibrated.subjects[0][k], b.calibrated.subjects[0][k]);
    EXPECT_EQ(a.calibrated.subjects[1][k], b.calibrated.subjects[1][k]);
    EXPECT_NE(a.calibrated.subjects[2][k], b.calibrated.subjects[2][k]);
    // The corrected bound is the bound less the subject's resampled mean of Bound - Z.
    EXPECT_LT(std::abs(a.calibrated.subjects[0][k] - a.subjects[0][k].bound), 20.0);
  }
  struct Source : SubjectSource {
    const Study& study;
    explicit Source(const Study& s) : study(s) {}
    int SubjectCount() const override { return static_cast<int>(study.subjects.size()); }
    std::optional<SourceFailure> ReadSubject(int s, StudySubject& subject) override {
      subject = study.subjects[static_cast<std::size_t>(s)];
      return std::nullopt;
    }
  } source(study);
  const AnalysisResult streamed = Analyze(source, settings);
  EXPECT_EQ(ReportText(streamed), ReportText(a));
}

TEST(CalibratedTest, NotRunCancelledAndRefused) {
  auto has = [](const AnalysisResult& r, MessageCode code) {
    return std::any_of(r.messages.begin(), r.messages.end(),
                       [&](const Message& m) { return m.code == code; });
  };
  Settings settings;
  settings.percentiles = 1;
  settings.calibrated = CalibratedSettings{50, 0.0, 1.0, 1};
  Study one = TwoSubjects(90, 80);
  one.subjects.resize(1);
  const AnalysisResult alone = Analyze(one, settings);
  ASSERT_TRUE(alone.ok);
  EXPECT_FALSE(alone.calibrated.ran);
  EXPECT_TRUE(has(alone, MessageCode::CalibratedNotRun));
  settings.calibrated->low = 0.6;  // no point from 0.6 to 1
  const AnalysisResult none = Analyze(TwoSubjects(90, 80), settings);
  EXPECT_FALSE(none.calibrated.ran);
  EXPECT_TRUE(has(none, MessageCode::CalibratedNotRun));

  // Cancelled while resampling: no section, the rest of the report as without the test.
  SimulationSettings simulation;
  simulation.subjects = 2;
  simulation.trials = 20;
  const Study study = Must(SimulateStudy(simulation, 2));
  settings.percentiles = 4;
  settings.calibrated = CalibratedSettings{100000, 0.0, 1.0, 1};
  settings.progress = [](long long done, long long) { return done < 500; };
  const AnalysisResult cancelled = Analyze(study, settings);
  ASSERT_TRUE(cancelled.ok);
  EXPECT_FALSE(cancelled.calibrated.ran);
  EXPECT_TRUE(has(cancelled, MessageCode::CalibratedCancelled));
  Settings plain = settings;
  plain.calibrated.reset();
  plain.progress = nullptr;
  EXPECT_EQ(ReportText(cancelled), ReportText(Analyze(study, plain)));

  // Settings that give no true p.
  settings.progress = nullptr;
  struct Refused {
    const char* name;
    CalibratedSettings calibrated;
  };
  for (const Refused& r : {Refused{"no resampled study", {0, 0.0, 1.0, 1}},
                           Refused{"a range backwards", {100, 0.8, 0.2, 1}},
                           Refused{"a range not a number", {100, std::nan(""), 1.0, 1}},
                           Refused{"more sums than memory", {1000000000, 0.0, 1.0, 1}}}) {
    SCOPED_TRACE(r.name);
    settings.calibrated = r.calibrated;
    const AnalysisResult refused = Analyze(study, settings);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.failureCause.find("calibrated test"), std::string::npos)
        << refused.failureCause;
  }
}

}  // namespace
}  // namespace quellon
