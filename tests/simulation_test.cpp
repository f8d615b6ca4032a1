// Simulated studies: the same seed gives the same study, the quantile inverts the
// distribution function, and the bound model's XY times follow the race-model bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "outcome_checks.h"
#include "quellon/simulation.h"

namespace quellon {
namespace {

using testing::Must;

TEST(SimulationTest, QuantileInvertsTheDistributionFunction) {
  const ExGaussian d{380, 35, 90};
  for (const double p : {1e-6, 0.01, 0.3, 0.5, 0.9, 0.999999}) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(ExGaussianCdf(d, ExGaussianQuantile(d, p)), p, 1e-9);
  }
  // Far below mu the tail term must not overflow.
  EXPECT_EQ(ExGaussianCdf(d, -5000), 0.0);
  EXPECT_NEAR(ExGaussianCdf(d, 380 + 90 * 40), 1.0, 1e-12);
}

TEST(SimulationTest, SameSeedSameStudy) {
  SimulationSettings settings;
  settings.subjects = 3;
  settings.trials = 50;
  const Study a = Must(SimulateStudy(settings, 5)), b = Must(SimulateStudy(settings, 5)),
              c = Must(SimulateStudy(settings, 6));
  ASSERT_EQ(a.subjects.size(), 3u);
  EXPECT_EQ(a.subjects[2].xy.rts, b.subjects[2].xy.rts);
  EXPECT_NE(a.subjects[0].x.rts, c.subjects[0].x.rts);
  EXPECT_EQ(a.subjects[1].y.rts.size(), 50u);
  for (double rt : a.subjects[0].xy.rts) EXPECT_EQ(rt, std::round(rt));
}

TEST(SimulationTest, BoundModelDrawsFromTheBound) {
  // One subject without spread of mu and many trials: at the bound's median the XY sample's
  // CDF is near F_X + F_Y.
  SimulationSettings settings;
  settings.subjects = 1;
  settings.trials = 40000;
  settings.subjectSd = 0;
  settings.roundToMs = false;
  const Study study = Must(SimulateStudy(settings, 3));
  const double t = 450;
  const double bound = ExGaussianCdf(settings.x, t) + ExGaussianCdf(settings.y, t);
  const auto& xy = study.subjects[0].xy.rts;
  const double observed =
      static_cast<double>(std::count_if(xy.begin(), xy.end(), [&](double v) { return v <= t; })) /
      static_cast<double>(xy.size());
  EXPECT_NEAR(observed, bound, 0.01);
  settings.model = RaceModel::Independent;
  const Study race = Must(SimulateStudy(settings, 3));
  const auto& r = race.subjects[0].xy.rts;
  const double independent =
      static_cast<double>(std::count_if(r.begin(), r.end(), [&](double v) { return v <= t; })) /
      static_cast<double>(r.size());
  EXPECT_LT(independent, bound - 0.1);
}

// The share of a sample at or below t.
double ShareAtOrBelow(const std::vector<double>& sample, double t) {
  return static_cast<double>(
             std::count_if(sample.begin(), sample.end(), [&](double v) { return v <= t; })) /
         static_cast<double>(sample.size());
}

TEST(SimulationTest, GriceBoundModelDrawsFromTheGriceBound) {
  SimulationSettings settings;
  settings.subjects = 1;
  settings.trials = 40000;
  settings.subjectSd = 0;
  settings.roundToMs = false;
  settings.model = RaceModel::GriceBound;
  const Study study = Must(SimulateStudy(settings, 4));
  for (const double t : {380.0, 450.0, 600.0}) {
    SCOPED_TRACE(t);
    const double grice = std::max(ExGaussianCdf(settings.x, t), ExGaussianCdf(settings.y, t));
    EXPECT_NEAR(ShareAtOrBelow(study.subjects[0].xy.rts, t), grice, 0.01);
  }
}

TEST(SimulationTest, SuperpositionAddsTheDriftsAndTheVariances) {
  // First passage times are inverse Gaussian: mean barrier / drift, variance barrier
  // sigma^2 / drift^3; the residual adds its mean and variance. XY's process has the summed
  // drift and variance, so it is faster than either single target and than the bound allows
  // at its fast end.
  SimulationSettings settings;
  settings.subjects = 1;
  settings.trials = 40000;
  settings.subjectSd = 0;
  settings.roundToMs = false;
  settings.model = RaceModel::Superposition;
  const Superposition& d = settings.superposition;
  const Study study = Must(SimulateStudy(settings, 8));
  auto moments = [](const std::vector<double>& v) {
    double sum = 0, squares = 0;
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    for (double x : v) squares += (x - mean) * (x - mean);
    return std::pair{mean, squares / static_cast<double>(v.size() - 1)};
  };
  struct Row {
    const char* condition;
    const std::vector<double>& rts;
    double drift, variance;
  };
  const StudySubject& s = study.subjects[0];
  for (const Row& row :
       {Row{"X", s.x.rts, d.driftX, d.sigmaX * d.sigmaX},
        Row{"Y", s.y.rts, d.driftY, d.sigmaY * d.sigmaY},
        Row{"XY", s.xy.rts, d.driftX + d.driftY, d.sigmaX * d.sigmaX + d.sigmaY * d.sigmaY}}) {
    SCOPED_TRACE(row.condition);
    const auto [mean, variance] = moments(row.rts);
    const double expectedMean = d.barrier / row.drift + d.residual;
    const double expectedVariance = d.barrier * row.variance / (row.drift * row.drift * row.drift) +
                                    d.residualSd * d.residualSd;
    EXPECT_NEAR(mean, expectedMean, 4 * std::sqrt(expectedVariance / 40000));
    EXPECT_NEAR(variance, expectedVariance, 0.05 * expectedVariance);
  }
  const double t = 330;  // near XY's fifth percentile
  EXPECT_GT(ShareAtOrBelow(s.xy.rts, t), ShareAtOrBelow(s.x.rts, t) + ShareAtOrBelow(s.y.rts, t));
}

TEST(SimulationTest, RefusesSettingsThatMakeNoStudy) {
  SimulationSettings settings;
  settings.trials = 0;
  EXPECT_EQ(SimulateStudy(settings, 1).error().kind, ErrorKind::Setting);
  settings = SimulationSettings{};
  settings.x.tau = 0;
  EXPECT_EQ(SimulateStudy(settings, 1).error().kind, ErrorKind::Setting);
  settings = SimulationSettings{};
  settings.model = RaceModel::Superposition;
  settings.superposition.driftY = 0;
  EXPECT_EQ(SimulateStudy(settings, 1).error().kind, ErrorKind::Setting);
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// The bytes of a study's RTs, for pinning them.
std::uint64_t Fingerprint(const Study& study) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const StudySubject& s : study.subjects)
    for (const auto* rts : {&s.x.rts, &s.y.rts, &s.xy.rts})
      for (const double rt : *rts) {
        std::uint64_t bits;
        std::memcpy(&bits, &rt, sizeof bits);
        for (int k = 0; k < 8; ++k) {
          h ^= (bits >> (8 * k)) & 0xff;
          h *= 1099511628211ull;
        }
      }
  return h;
}

TEST(SimulationTest, CoupledModelsDrawTheStudiesTheyAlwaysDrew) {
  // The bound models' XY times come from quantiles certified rather than bisected where
  // that is exact; these studies are the bisection's own, to the bit (rounded or not, with a
  // shift, narrow and wide shapes, one the certificates leave to the bisection).
  struct Case {
    RaceModel model;
    bool round;
    double shift;
    ExGaussian x, y;
    std::uint64_t fingerprint;
  };
  const std::vector<Case> cases = {
      {RaceModel::Bound, true, 0, {380, 35, 90}, {390, 30, 80}, 0xe99b8f29493ce31full},
      {RaceModel::GriceBound, true, 12.5, {380, 35, 90}, {390, 30, 80}, 0x60e6d13aa5adfa09ull},
      {RaceModel::Bound, false, 0, {380, 35, 90}, {390, 30, 80}, 0x082e3dfbc4f6801bull},
      {RaceModel::Bound, true, -3, {300, 100, 1}, {500, 1, 200}, 0x0609fb68ca70e57cull},
      {RaceModel::Bound, true, 0, {10, 5, 3}, {12, 4, 2}, 0xc19f43906a8be8b3ull},
      {RaceModel::GriceBound,
       true,
       0,
       {20000, 3000, 5000},
       {19000, 100, 9000},
       0x217d03767ffa57cbull},
  };
  for (const Case& c : cases) {
    SimulationSettings settings;
    settings.model = c.model;
    settings.roundToMs = c.round;
    settings.shift = c.shift;
    settings.x = c.x;
    settings.y = c.y;
    settings.subjects = 20;
    settings.trials = 100;
    EXPECT_EQ(Fingerprint(Must(SimulateStudy(settings, 2027))), c.fingerprint)
        << static_cast<int>(c.model) << " " << c.x.sigma;
  }
}

}  // namespace
}  // namespace quellon
