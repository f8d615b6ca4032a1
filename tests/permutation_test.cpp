#include <gtest/gtest.h>

#include <vector>

#include "core/analysis_steps.h"
#include "core/analysis_work.h"
#include "engine_steps.h"
#include "methods/permutation.h"
#include "report/results_report.h"

namespace quellon {
namespace {

// The test on the work's subjects with the shell's progress and cancel; messages to the shell.
void RunTest(AnalysisWork& work, testing::FakeHost& host, const PermutationSettings& settings) {
  AnalysisLog log = testing::LogOf(host);
  RunPermutationTest(work, log, settings);
  testing::Show(host, log);
}

using testing::FakeHost;
using testing::NewRunState;

// differences[s][i] = Bound - Z of subject s + 1 at point i + 1.
std::unique_ptr<AnalysisWork> WithDifferences(const std::vector<std::vector<double>>& differences) {
  auto state = NewRunState();
  state->NSubjects = static_cast<int>(differences.size());
  state->NPctiles = static_cast<int>(differences[0].size());
  state->SizeResultTables();
  for (int s = 1; s <= state->NSubjects; ++s)
    for (int i = 1; i <= state->NPctiles; ++i)
      state->SubjectResults[s][i] = {400, 410, 300, 300 + differences[s - 1][i - 1]};
  return state;
}

TEST(PermutationTestTest, SplitMix64ReferenceOutputs) {
  std::uint64_t state = 0;
  EXPECT_EQ(SplitMix64(state), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(SplitMix64(state), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(SplitMix64(state), 0x06c45d188009454fULL);
}

// Two subjects, one point, differences 10 and 20. The four sign vectors give t = 3, -1/3,
// 1/3 and -3; only all +1 reaches the observed 3.
TEST(PermutationTestTest, TwoSubjectsByHand) {
  auto state = WithDifferences({{10}, {20}});
  FakeHost host;
  RunTest(*state, host, {10000, 0, 1, 1});
  const PermutationResult& r = state->Permutation;
  ASSERT_TRUE(r.ran);
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.signVectors, 4);
  EXPECT_NEAR(r.t[0], 3.0, 1e-12);
  EXPECT_EQ(r.p[0], 0.25);
  EXPECT_EQ(r.overallP, 0.25);
}

// Cancelled at the first progress report: the test ends without a result and says so.
TEST(PermutationTestTest, CancelEndsTheTestWithoutAResult) {
  std::vector<std::vector<double>> differences;
  for (int s = 0; s < 16; ++s) differences.push_back({double(s % 5) - 1.0, double(s % 3)});
  auto state = WithDifferences(differences);
  FakeHost host;
  host.cancel = true;
  RunTest(*state, host, {50000, 0, 1, 1});
  EXPECT_FALSE(state->Permutation.ran);
  EXPECT_EQ(host.messages, std::vector<std::string>{PermutationCancelledMessage});
  EXPECT_EQ(host.progressCalls, 2) << "the first report, then the end";
}

// Three subjects, two points: differences 5, 5, 5 (t = 1000 m where the spread is zero) and
// 1, 2, 3. Listed by hand, the largest t over the points is 5000, 1.109, 0.5, 0.5, 0, -0.459,
// -0.5 and -3.464; each observed t (5000 and 3.464) is reached by one vector of eight.
TEST(PermutationTestTest, ThreeSubjectsByHand) {
  auto state = WithDifferences({{5, 1}, {5, 2}, {5, 3}});
  FakeHost host;
  RunTest(*state, host, {8, 0, 1, 1});
  const PermutationResult& r = state->Permutation;
  ASSERT_TRUE(r.exact);
  EXPECT_EQ(r.signVectors, 8);
  EXPECT_EQ(r.t[0], 5000.0);
  EXPECT_NEAR(r.t[1], 3.4641016151377544, 1e-12);
  EXPECT_EQ(r.p[0], 0.125);
  EXPECT_EQ(r.p[1], 0.125);

  // One vector fewer than 2^3: random vectors, the first all +1, so p >= 1/7.
  RunTest(*state, host, {7, 0, 1, 1});
  EXPECT_FALSE(state->Permutation.exact);
  EXPECT_EQ(state->Permutation.signVectors, 7);
  EXPECT_GE(state->Permutation.p[0], 1.0 / 7);
}

TEST(PermutationTestTest, RandomVectorsAreReproducibleForASeed) {
  std::vector<std::vector<double>> d;
  for (int s = 0; s < 30; ++s) d.push_back({(s % 7) - 2.0, (s % 5) - 1.0, s % 3 + 0.5});
  auto a = WithDifferences(d);
  auto b = WithDifferences(d);
  FakeHost host;
  RunTest(*a, host, {2000, 0, 1, 42});
  RunTest(*b, host, {2000, 0, 1, 42});
  EXPECT_EQ(a->Permutation.p, b->Permutation.p);
  EXPECT_EQ(a->Permutation.signVectors, 2000);
  RunTest(*b, host, {2000, 0, 1, 43});
  EXPECT_NE(a->Permutation.p, b->Permutation.p);
}

TEST(PermutationTestTest, TestedRangeAndWhenItCannotRun) {
  auto state = WithDifferences({{10, 1, 2, 3}, {20, 2, 3, 4}});  // points .125 .375 .625 .875
  FakeHost host;
  RunTest(*state, host, {100, 0.375, 0.625, 1});
  EXPECT_EQ(state->Permutation.tested[0], false);
  EXPECT_EQ(state->Permutation.tested[1], true);
  EXPECT_EQ(state->Permutation.tested[2], true);
  EXPECT_EQ(state->Permutation.tested[3], false);
  EXPECT_TRUE(host.messages.empty());

  RunTest(*state, host, {100, 0.9, 1.0, 1});
  EXPECT_FALSE(state->Permutation.ran);
  auto one = WithDifferences({{10, 1}});
  RunTest(*one, host, {100, 0, 1, 1});
  EXPECT_FALSE(one->Permutation.ran);
  EXPECT_EQ(host.messages, std::vector<std::string>(2, PermutationNeedsMessage));
}

// Differences 10, 20 and -3, 4: the four sign vectors give the largest t 3, -1/3, 7 and
// -0.143, so both observed t (3 and 0.143) are reached by two of four.
TEST(PermutationTestTest, ReportSection) {
  auto state = WithDifferences({{10, -3}, {20, 4}});
  FakeHost host;
  const PermutationSettings settings{1000, 0, 1, 1};
  WriteReport(testing::Finish(*state, host, &settings), testing::OptionsOf(*state), host);
  const std::vector<std::string> tail(host.results.end() - 12, host.results.end());
  const std::vector<std::string> expected = {
      "2\t12.0000",
      "",
      "",
      "Permutation test of the largest t over percentiles 0.000 to 1.000:",
      "4 sign permutations (exact)",
      "  Pct       t  p(max)",
      "=====  ======  ======",
      "0.250   3.000 0.5000",
      "0.750   0.143 0.5000",
      "",
      "Conclusion: No significant violation, family-wise p = 0.5000",
      "(An exact test of 2 subjects gives no p below 1/4 = 0.2500.)",
  };
  EXPECT_EQ(tail, expected);

  FakeHost plain;
  WriteReport(testing::Finish(*state, plain), testing::OptionsOf(*state), plain);
  EXPECT_EQ(plain.results.back(), "2\t12.0000") << "no section without settings";
  EXPECT_FALSE(state->Permutation.ran);
}

TEST(PermutationTestTest, SignificantSectionWithRandomVectors) {
  std::vector<std::vector<double>> d;
  for (int s = 0; s < 12; ++s) d.push_back({10.0 + s, -1.0 - (s % 3)});
  auto state = WithDifferences(d);
  FakeHost host;
  const PermutationSettings settings{500, 0, 1, 9};
  WriteReport(testing::Finish(*state, host, &settings), testing::OptionsOf(*state), host);
  const auto& r = host.results;
  EXPECT_EQ(r[r.size() - 7], "500 sign permutations (random, seed 9)");
  // Differences 10..21: mean 15.5, SD sqrt(13), t = 15.5 / sqrt(13) * sqrt(12) = 14.892.
  EXPECT_EQ(r[r.size() - 4].substr(0, 21), "0.250  14.892 0.0020 ");
  EXPECT_EQ(r[r.size() - 4].substr(20), " !!");
  EXPECT_EQ(r.back(), "Conclusion: Significant violation, family-wise p = 0.0020");
}

}  // namespace
}  // namespace quellon
