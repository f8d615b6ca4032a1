/*
 * Checks how a percentile is read from the cumulative distribution of one sample, and from the sum
 * of two such distributions shifted by their SOAs, which is the bound. Fill puts a sample into a
 * Distribution and tabulates it; the percentile functions then return a time, or 0.0 with an
 * ErrorCode and a logged message when the point cannot be estimated. Samples worked by hand fix
 * the values and the failures, each with a new run state and log so that the code and messages
 * read are its own. A randomised test then compares the fast searches with a plain scan of the
 * whole table, and the last tests cover rounding and message text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "core/analysis_log.h"
#include "core/analysis_work.h"
#include "core/distribution.h"
#include "core/percentiles.h"
#include "engine_steps.h"

namespace quellon {
namespace {

using testing::NewRunState;

// Values counts from 1, so sample[0] goes to Values[1]; NValues must be set before tabulating. A
// failed assertion in here returns from Fill only, and the calling test goes on.
void Fill(Distribution& d, const std::vector<double>& sample) {
  for (size_t i = 0; i < sample.size(); ++i) d.Values[i + 1] = sample[i];
  d.NValues = static_cast<int>(sample.size());
  ASSERT_TRUE(TabulateDistribution(d));
}

// Marks a case that must fail. NaN is unequal even to itself, so the tests look for it with isnan.
constexpr double Fails = std::numeric_limits<double>::quiet_NaN();

TEST(PercentilePointTest, TenPoints) {
  // Point i of n lies at (i - 0.5) / n, the middle of its share: 0.5 / 10 = 0.05 for the first of
  // ten, and 0.5 for a single point.
  const double expected[] = {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95};
  for (int i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(PercentilePoint(i, 10), expected[i - 1]);
  EXPECT_EQ(PercentilePoint(1, 1), 0.5);
}

TEST(DistributionPercentileTest, WorkedSamples) {
  struct Case {
    const char* name;
    std::vector<double> sample;
    double p;
    double expected;  // Fails: ErrorCode 2 and 0.0
  };
  // Each distinct value stands at the midpoint of its step, with straight lines between. For 100,
  // 100, 200 the midpoints are 1/3 and 5/6, so p = 0.35 gives 100 + 100 * (0.35 - 1/3) / 0.5 =
  // 103.33. Outside the midpoints there is no estimate: 0.84 is just above 5/6 and fails. For 100,
  // 200 they are 0.25 and 0.75, and both ends count as inside.
  const std::vector<Case> cases = {
      {"inside first segment", {100, 100, 200}, 0.35, 103.33333333333333},
      {"near the top", {100, 100, 200}, 0.8, 193.33333333333334},
      {"below the first step", {100, 100, 200}, 0.05, Fails},
      {"above the last midpoint", {100, 100, 200}, 0.84, Fails},
      {"far above the last midpoint", {100, 100, 200}, 0.95, Fails},
      {"exactly at the first midpoint", {100, 200}, 0.25, 100.0},
      {"middle", {100, 200}, 0.5, 150.0},
      {"exactly at the last midpoint", {100, 200}, 0.75, 200.0},
      {"just above the last midpoint", {100, 200}, 0.76, Fails},
      {"below the first midpoint", {100, 200}, 0.05, Fails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = NewRunState();
    AnalysisLog log;
    Fill(state->DistX, c.sample);
    const double got = DistributionPercentile(*state, log, state->DistX, 1, "X", c.p);
    if (std::isnan(c.expected)) {
      // The returned 0.0 does not tell a failure by itself; the ErrorCode and the message do.
      EXPECT_EQ(got, 0.0);
      EXPECT_EQ(state->ErrorCode, 2);
      EXPECT_EQ(log.messages.size(), 1u);
    } else {
      EXPECT_NEAR(got, c.expected, 1e-9);
      EXPECT_EQ(state->ErrorCode, 0);
      EXPECT_TRUE(log.messages.empty());
    }
  }
}

// Each distribution is 0 up to 99 and 0.25 at 100, then rises by 0.005 per millisecond. Unshifted,
// the sum jumps from 0 to 0.5 at 100, so 0.5 is met exactly but 0.25 is jumped over and fails.
// With X shifted by 10 the sum is 0.295 at 109 and 0.25 + 0.30 = 0.55 at 110, so 0.5 lies at 109 +
// 0.205 / 0.255. A shift of 40000 leaves Y alone, which reaches 0.5 at 150.
TEST(BoundPercentileTest, ShiftsAndFailures) {
  struct Case {
    const char* name;
    double soaX, soaY, p;
    double expected;
  };
  // X and Y both the sample 100, 200.
  const std::vector<Case> cases = {
      {"no shift", 0, 0, 0.5, 100.0},
      {"no shift, first step", 0, 0, 0.25, Fails},
      {"no shift, low", 0, 0, 0.05, Fails},
      {"X shifted by 10", 10, 0, 0.5, 109 + 0.205 / 0.255},
      {"half rounds to even 0", 0.5, 0, 0.5, 100.0},
      {"1.5 rounds to 2", 1.5, 0, 0.5, 101 + 0.245 / 0.255},
      {"2.5 rounds to 2", 2.5, 0, 0.5, 101 + 0.245 / 0.255},
      {"X beyond the table", 40000, 0, 0.5, 150.0},
      {"huge SOAs", 1e9, -1e12, 0.5, Fails},  // Y's term is 1.0 from t = 0
      {"bound already reached at 0", -500, 0, 0.5, Fails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = NewRunState();
    AnalysisLog log;
    Fill(state->DistX, {100, 200});
    Fill(state->DistY, {100, 200});
    state->SOAX = c.soaX;
    state->SOAY = c.soaY;
    // The 3 passed here is the subject; the ErrorCode of 3 expected below is the bound's own
    // failure code, and that they are equal is a coincidence.
    const double got = BoundPercentile(*state, log, 3, state->DistX, state->DistY, c.p);
    if (std::isnan(c.expected)) {
      EXPECT_EQ(got, 0.0);
      EXPECT_EQ(state->ErrorCode, 3);
    } else {
      EXPECT_NEAR(got, c.expected, 1e-9);
      EXPECT_EQ(state->ErrorCode, 0);
    }
  }
}

// The shift-by-10 case again, as a literal number and with a much tighter tolerance.
TEST(BoundPercentileTest, ShiftOfTenReadsTheTableAsDescribed) {
  auto state = NewRunState();
  AnalysisLog log;
  Fill(state->DistX, {100, 200});
  Fill(state->DistY, {100, 200});
  state->SOAX = 10;
  EXPECT_NEAR(BoundPercentile(*state, log, 1, state->DistX, state->DistY, 0.5), 109.80392156862746,
              1e-12);
}

// The searches that read a few milliseconds of the tables give what a scan of the whole
// table gives, filled by CdfAt from t = 1 up (the first millisecond reaching p from 1, the
// interpolation, the failures), bit for bit: for samples with ties, values between whole
// milliseconds, few and many values, every point of 1 to 40 percentiles, and SOAs.
TEST(PercentileSearchTest, EqualsAScanOfTheWholeTable) {
  // A fixed seed, so a failing round and point can be reproduced.
  std::mt19937_64 rng(3);
  auto x = std::make_unique<Distribution>(), y = std::make_unique<Distribution>();
  auto tx = std::make_unique<std::array<double, MaxRT + 1>>();
  auto ty = std::make_unique<std::array<double, MaxRT + 1>>();
  // Works on a copy, so that whatever filling the table does to SearchHint stays out of the
  // distribution handed to the search under test.
  const auto table = [](Distribution& d, std::array<double, MaxRT + 1>& t) {
    Distribution copy = d;
    copy.SearchHint = 1;
    t[0] = 0.0;
    for (int u = 1; u <= MaxRT; ++u) t[u] = CdfAt(copy, u);
  };
  // Gives the first t from 1 up at which the value reaches p. It also stops at MaxRT without
  // having reached p, so each use checks the value again; starting at 1 keeps t - 1 a valid index.
  const auto scan = [](const auto& value, double p) {
    int t = 1;
    while (t < MaxRT && value(t) < p) ++t;
    return t;
  };
  // A straight line between t - 1 and t. It needs below < here, which holds once the failures are
  // sorted out, as below is then under p and here is not.
  const auto interpolated = [](int t, double here, double below, double p) {
    return (t - 1) + (p - below) / (here - below);
  };
  // Count the points that had an estimate, so the test cannot pass by comparing failures alone.
  int estimated = 0, bounds = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    for (Distribution* d : {x.get(), y.get()}) {
      // The first 60 rounds have 1 to 12 values, where steps are large and failures common; the
      // later ones have up to 400. The spread grows from 50 to 1000 milliseconds and starts again
      // every 20 rounds.
      const int n = 1 + static_cast<int>(rng() % (round < 60 ? 12 : 400));
      std::vector<double> sample;
      std::uniform_real_distribution<double> rt(100.0, 100.0 + 50.0 * (1 + round % 20));
      for (int k = 0; k < n; ++k) {
        double v = rt(rng);
        if (rng() % 2) v = std::round(v);               // whole milliseconds, ties
        if (rng() % 5 == 0) v = std::round(v * 4) / 4;  // steps narrower than a millisecond
        sample.push_back(v);
      }
      Fill(*d, sample);
    }
    table(*x, *tx);
    table(*y, *ty);
    // At most one round in three or so shifts X, by up to 79; Y's shift may also be negative,
    // which moves its distribution towards 0.
    const double soaX = static_cast<double>(rng() % 3 == 0 ? rng() % 80 : 0);
    const double soaY = static_cast<double>(rng() % 3 == 1 ? rng() % 80 : 0) * (rng() % 2 ? 1 : -1);
    const int points = 1 + static_cast<int>(rng() % 40);
    for (int i = 1; i <= points; ++i) {
      const double p = PercentilePoint(i, points);
      // The distribution's percentile.
      const auto& gx = *tx;
      const auto G = [&](int u) { return gx[u]; };
      const int t = scan(G, p);
      // No estimate when p is never reached, when the distribution is already 1.0 at t, or when
      // its first step jumps from 0 past p. For 100, 200 and p = 0.05 the step at 100 goes from 0
      // to 0.25 and fails; p = 0.25 is met exactly and gives 99 + 0.25 / 0.25 = 100.
      const std::optional<double> want =
          gx[t] < p || gx[t] >= 1.0 || (gx[t - 1] <= 0.0 && gx[t] > p)
              ? std::nullopt
              : std::optional<double>(interpolated(t, gx[t], gx[t - 1], p));
      const std::optional<double> got = EstimatePercentile(*x, p);
      ASSERT_EQ(got.has_value(), want.has_value()) << "point " << i << " of " << points;
      if (want) {
        // Exact equality is intended: a search that does the same sum in another order may differ
        // in the last bit and fail here.
        ASSERT_EQ(*got, *want) << "point " << i << " of " << points;
      }
      estimated += want.has_value();
      // The bound's.
      const double sX = RoundShift(soaX), sY = RoundShift(soaY);
      // Reads below the table give its first entry and reads above give its last. The index stays
      // a double until it is known to be in range, because converting a huge shift to int would be
      // undefined.
      const auto at = [](const std::array<double, MaxRT + 1>& g, double index) {
        return index < 0 ? g[0] : index > MaxRT ? g[MaxRT] : g[static_cast<int>(index)];
      };
      const auto B = [&](int u) { return at(*tx, u - sX) + at(*ty, u - sY); };
      const int tb = scan(B, p);
      const double here = B(tb), below = B(tb - 1);
      // Unlike a single distribution, the sum may reach 1.0 and still be used, as it runs up to 2.
      // The extra condition below >= p is for a bound already reached at 0 through a negative
      // shift, where the scan stops at t = 1 with nothing under p to interpolate from.
      const std::optional<double> bound =
          here < p || (below <= 0.0 && here > p) || below >= p
              ? std::nullopt
              : std::optional<double>(interpolated(tb, here, below, p));
      const std::optional<double> gotBound = EstimateBoundPercentile(*x, *y, soaX, soaY, p);
      ASSERT_EQ(gotBound.has_value(), bound.has_value()) << "bound, point " << i;
      if (bound) {
        ASSERT_EQ(*gotBound, *bound) << "bound, point " << i;
      }
      bounds += bound.has_value();
    }
  }
  // Most points can be estimated; the failures are compared too.
  EXPECT_GT(estimated, 1000);
  EXPECT_GT(bounds, 1000);
}

// A half goes to the even neighbour, so 1.5 and 2.5 both give 2. The last two values do not fit an
// int, so the shift has to remain a double and come back unchanged.
TEST(RoundShiftTest, HalvesGoToEven) {
  const std::pair<double, double> cases[] = {{0.5, 0},     {1.5, 2},        {2.5, 2}, {-0.5, 0},
                                             {-1.5, -2},   {2.4, 2},        {2.6, 3}, {-2.6, -3},
                                             {1e12, 1e12}, {-1e300, -1e300}};
  for (auto [soa, shift] : cases) EXPECT_EQ(RoundShift(soa), shift) << soa;
}

TEST(PercentileWarnings, MessagesSayWhatFailedWhere) {
  auto state = NewRunState();
  AnalysisLog log;
  Fill(state->DistX, {100, 200});
  Fill(state->DistY, {100, 200});
  // With ten percentiles, p = 0.05 is the first point, which the message reports as point 0.
  state->NPctiles = 10;
  DistributionPercentile(*state, log, state->DistX, 7, "XY", 0.05);
  BoundPercentile(*state, log, 7, state->DistX, state->DistY, 0.05);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[0].text,
            "Unable to estimate  0.050 percentile for observed distribution in condition XY "
            "with subject 7");
  EXPECT_EQ(log.messages[0].code, MessageCode::PercentileNotEstimated);
  // The text names subject 7 as the caller passed it, while the field counts from 0 and holds 6.
  EXPECT_EQ(log.messages[0].subject, 6);
  EXPECT_EQ(log.messages[0].condition, "XY");
  EXPECT_EQ(log.messages[0].point, 0);
  EXPECT_EQ(log.messages[1].text,
            "Unable to estimate  0.050 percentile for sum of single distributions with subject 7");
  EXPECT_EQ(log.messages[1].code, MessageCode::BoundNotEstimated);
  EXPECT_EQ(state->ErrorCode, 3) << "the last failure's code stays";
}

TEST(PercentileWarnings, CommaLocaleInMessage) {
  auto state = NewRunState();
  // The decimal mark is taken from the run state, so the message follows it without any change to
  // the process's locale.
  state->DecimalPoint.assign(1, ',');
  AnalysisLog log;
  Fill(state->DistX, {100, 200});
  DistributionPercentile(*state, log, state->DistX, 1, "X", 0.95);
  ASSERT_EQ(log.messages.size(), 1u);
  // The 25 characters end right after the number: 19 up to the space, then 0,950 padded to a width
  // of six.
  EXPECT_EQ(log.messages[0].text.substr(0, 25), "Unable to estimate  0,950");
}

}  // namespace
}  // namespace quellon
