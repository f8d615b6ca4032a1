/*
 * Checks how a sample of times becomes a table of its cumulative distribution, and tests the sort
 * on its own. The tests write a sample into a record from entry 1, set NValues, call
 * TabulateDistribution and then read the table through CdfValue. Worked numbers fix the
 * interpolation; later tests compare a reused record with a new one, and reads in random order
 * with an upward fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/distribution.h"

namespace quellon {
namespace {

// Samples are stored from entry 1, so Values[0] is left alone. A failed tabulation is reported but
// the record is still returned, so this suits only samples that are expected to succeed.
std::unique_ptr<Distribution> Tabulated(const std::vector<double>& sample) {
  auto d = std::make_unique<Distribution>();
  for (size_t i = 0; i < sample.size(); ++i) d->Values[i + 1] = sample[i];
  d->NValues = static_cast<int>(sample.size());
  EXPECT_TRUE(TabulateDistribution(*d));
  return d;
}

struct CdfCase {
  const char* name;
  std::vector<double> sample;
  std::vector<std::pair<int, double>> expected;  // (t, Cdf[t])
};

// A distinct value gets the share below it plus half its own share, with straight lines between
// neighbouring values. For 100, 100, 200 that is 1/3 at 100 and 2/3 + 1/6 = 5/6 at 200, so each
// millisecond between adds 0.005 and t = 150 gives 0.5833. Below the smallest value the table is 0
// and above the largest it is 1, except that entry 0 stays 0 even when the whole sample is
// negative.
TEST(Tabulation, TablesOfWorkedSamples) {
  const std::vector<CdfCase> cases = {
      {"two 100s and a 200",
       {200, 100, 100},
       {{0, 0.0},
        {99, 0.0},
        {100, 1.0 / 3},
        {101, 0.3383333333333333},
        {150, 0.5833333333333334},
        {199, 0.8283333333333334},
        {200, 0.8333333333333334},
        {201, 1.0},
        {30000, 1.0}}},
      {"single value", {250}, {{249, 0.0}, {250, 0.5}, {251, 1.0}}},
      {"five equal values", {250, 250, 250, 250, 250}, {{249, 0.0}, {250, 0.5}, {251, 1.0}}},
      {"fraction between milliseconds", {250.5}, {{250, 0.0}, {251, 1.0}}},
      {"100 and 200", {100, 200}, {{99, 0.0}, {100, 0.25}, {150, 0.5}, {200, 0.75}, {201, 1.0}}},
      {"all negative", {-5, -1}, {{0, 0.0}, {1, 1.0}, {30000, 1.0}}},
      {"largest 29999.5", {29999.5}, {{29999, 0.0}, {30000, 1.0}}},
      {"two values near the top", {29998.5, 29999.5}, {{29998, 0.0}, {29999, 0.5}, {30000, 1.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Tabulated(c.sample);
    for (auto [t, v] : c.expected) EXPECT_NEAR(CdfValue(*d, t), v, 1e-15) << "t=" << t;
  }
}

TEST(Tabulation, CountsAndInvariants) {
  // Given unsorted, so the checks on Values also show that tabulation sorts the sample in place.
  auto d = Tabulated({200, 100, 100});
  EXPECT_EQ(d->NDistinct, 2);
  EXPECT_EQ(d->Distinct[1], 100);
  EXPECT_EQ(d->Distinct[2], 200);
  EXPECT_EQ(d->Freq[1], 2);
  EXPECT_EQ(d->Freq[2], 1);
  EXPECT_EQ(d->CumFreq[2], 3);
  EXPECT_EQ(d->Values[1], 100);
  EXPECT_EQ(d->Values[3], 200);
  for (int t = 1; t <= MaxRT; ++t) ASSERT_LE(CdfValue(*d, t - 1), CdfValue(*d, t));
}

TEST(Tabulation, EmptySampleGivesStepAtOne) {
  auto d = Tabulated({});
  EXPECT_EQ(d->NDistinct, 0);
  EXPECT_EQ(CdfValue(*d, 0), 0.0);
  EXPECT_EQ(CdfValue(*d, 1), 1.0);
  EXPECT_EQ(CdfValue(*d, MaxRT), 1.0);
}

TEST(Tabulation, ValuesOf30000OrMoreCannotBeTabulated) {
  const std::vector<std::vector<double>> samples = {{100, 30000},     {30000},          {30000.5},
                                                    {30000.5, 30001}, {29999.5, 30000}, {1e9, 5}};
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.back());
    // Tabulated would report the refusal as a test failure, so the record is filled here by hand.
    auto d = std::make_unique<Distribution>();
    for (size_t i = 0; i < sample.size(); ++i) d->Values[i + 1] = sample[i];
    d->NValues = static_cast<int>(sample.size());
    EXPECT_FALSE(TabulateDistribution(*d));
  }
}

// A record reused for a later, smaller sample holds exactly the table a fresh record would.
TEST(Tabulation, ReusedRecordMatchesFreshOne) {
  const std::vector<std::vector<double>> samples = {
      {900, 1200, 450.5, 700}, {300, 310}, {2500, 10, 20}, {5}, {29999}, {}, {400, 400, 401}};
  auto reused = std::make_unique<Distribution>();
  for (const auto& s : samples) {
    // Only the first s.size() entries are overwritten. When {300, 310} follows the four-value
    // sample, entries 3 and 4 still hold 900 and 1200 from the earlier sort, and NValues has to
    // keep them out.
    for (size_t i = 0; i < s.size(); ++i) reused->Values[i + 1] = s[i];
    reused->NValues = static_cast<int>(s.size());
    EXPECT_TRUE(TabulateDistribution(*reused));
    auto fresh = Tabulated(s);
    for (int t = 0; t <= MaxRT; ++t)
      ASSERT_EQ(CdfValue(*reused, t), CdfValue(*fresh, t)) << "t=" << t;
    ASSERT_EQ(reused->NDistinct, fresh->NDistinct);
  }
}

// Entries are computed when read, in any order; each must equal the value CdfAt gives when
// the table is filled from t = 1 upwards.
TEST(Tabulation, TableEqualsCdfAtBitForBit) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> rt(150.0, 900.0);
  auto reference = std::make_unique<Distribution>();
  for (int round = 0; round < 40; ++round) {
    std::vector<double> sample;
    const int n = 1 + round * 7;
    for (int k = 0; k < n; ++k) {
      double v = rt(rng);
      if (k % 3 == 0) v = std::round(v);          // ties and values on whole milliseconds
      if (k % 5 == 0) v = std::round(v * 3) / 3;  // steps narrower than a millisecond
      sample.push_back(v);
    }
    auto d = Tabulated(sample);
    *reference = *d;
    // Reset for a fill that starts at t = 1. The copy is taken before any entry of d is read, so
    // the two sets of values are computed independently.
    reference->SearchHint = 1;
    std::vector<double> filled(MaxRT + 1);
    for (int t = 1; t <= MaxRT; ++t) filled[t] = CdfAt(*reference, t);
    std::vector<int> order(MaxRT);
    for (int t = 1; t <= MaxRT; ++t) order[t - 1] = t;
    std::shuffle(order.begin(), order.end(), rng);
    for (int t : order) {
      ASSERT_EQ(CdfValue(*d, t), filled[t]) << "round " << round << ", t=" << t;
    }
  }
}

TEST(ShellSortTest, SortsLikeTheStandardSort) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 4, 5, 8, 9, 16, 17, 33, 200, 1000}) {
    std::vector<double> v(n + 1, -1.0);
    std::uniform_int_distribution<int> pick(100, 140);  // many ties
    // Every third value gets a half, so at most 82 different values occur and the sizes 200 and
    // 1000 must contain ties.
    for (int i = 1; i <= n; ++i) v[i] = pick(rng) + (i % 3 == 0 ? 0.5 : 0.0);
    std::vector<double> expected(v.begin() + 1, v.end());
    std::sort(expected.begin(), expected.end());
    ShellSort(v.data(), n);
    EXPECT_EQ(v[0], -1.0) << "entry 0 is never touched";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), v.begin() + 1)) << "n=" << n;
  }
}

}  // namespace
}  // namespace quellon
