/*
 * Checks the report line by line as it reaches a fake host that stores lines, messages and the
 * caret. Most tests start from a small table of per-subject values, adjust the run state, pass it
 * through testing::Finish to get the results, and hand these to WriteReport. The wrapping of long
 * file names is tested directly, without a run. The last test goes the whole way from raw data
 * lines through AnalyzeAndReport, twice on one host, to show that nothing carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis_steps.h"
#include "engine_steps.h"
#include "report/results_report.h"

namespace quellon {
namespace {

using testing::FakeHost;
using testing::NewRunState;

// Each row holds X, Y, Z and the bound at one percentile point. Tests may lower the counts
// afterwards, since the tables are already sized for three subjects and two points.
std::unique_ptr<AnalysisWork> ThreeSubjects() {
  auto state = NewRunState();
  state->NSubjects = 3;
  state->NPctiles = 2;
  // Comes after the two counts, as it takes no arguments and sizes the tables from the state.
  state->SizeResultTables();
  const PointValues rows[3][2] = {{{300, 310, 280, 290}, {400, 420, 395, 380}},
                                  {{320, 330, 285, 301}, {450, 440, 430, 425}},
                                  {{310, 305, 290, 302.5}, {420, 415, 410, 405}}};
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 2; ++i) state->SubjectResults[s + 1][i + 1] = rows[s][i];
  return state;
}

// At the first point the bound minus Z is 10, 16 and 12.5: mean 12.833, standard error 1.740, so t
// = 7.375. At the second it is -15, -5 and -5, so t = -2.5 and no mark. The summary at the end
// takes positive differences only: 10 gives 5, 16 gives 8 and 12.5 gives 6.25, half of each with
// two points.
TEST(WriteReportTest, ThreeSubjectReport) {
  auto state = ThreeSubjects();
  FakeHost host;
  // Must be gone afterwards: the report replaces what the host showed before.
  host.results = {"an older report"};
  WriteReport(testing::Finish(*state, host), testing::OptionsOf(*state, "C:\\Data\\session1.txt"),
              host);
  const std::vector<std::string> expected = {
      "Data file: C:\\Data\\session1.txt",
      "",
      "****** Overall results for 3 subjects: *****",
      "  Pct       X       Y       Z   Bound     t",
      "=====  ======  ======  ======  ======  ======",
      "0.250  310.00  315.00  285.00  297.83   7.375 !!",
      "0.750  423.33  425.00  411.67  403.33  -2.500",
      "",
      "Conclusion:",
      "  Significant violations at t values marked !!",
      "",
      "",
      " ****** Results for Subject 1: *******",
      "   Pct       X       Y       Z   Bound",
      " =====  ======  ======  ======  ======",
      " 0.250  300.00  310.00  280.00  290.00",
      " 0.750  400.00  420.00  395.00  380.00",
      "",
      " ****** Results for Subject 2: *******",
      "   Pct       X       Y       Z   Bound",
      " =====  ======  ======  ======  ======",
      " 0.250  320.00  330.00  285.00  301.00",
      " 0.750  450.00  440.00  430.00  425.00",
      "",
      " ****** Results for Subject 3: *******",
      "   Pct       X       Y       Z   Bound",
      " =====  ======  ======  ======  ======",
      " 0.250  310.00  305.00  290.00  302.50",
      " 0.750  420.00  415.00  410.00  405.00",
      "",
      "",
      "",
      "Time-based Summary Measure of Inequality Violation:",
      "Sub\tViol",
      "===\t======",
      "1\t 5.0000",
      "2\t 8.0000",
      "3\t 6.2500",
  };
  EXPECT_EQ(host.results, expected);
  EXPECT_TRUE(host.caretAtStart);
}

TEST(WriteReportTest, CommaSeparatorAndNoHeaderInBatch) {
  auto state = ThreeSubjects();
  state->DecimalPoint.assign(1, ',');
  FakeHost host;
  WriteReport(testing::Finish(*state, host), testing::OptionsOf(*state), host);
  EXPECT_EQ(host.results[0], "****** Overall results for 3 subjects: *****");
  EXPECT_EQ(host.results[3], "0,250  310,00  315,00  285,00  297,83   7,375 !!");
  EXPECT_EQ(host.results.back(), "3\t 6,2500");
}

TEST(WriteReportTest, OneSubjectAndNoPoints) {
  {
    SCOPED_TRACE("one subject: no t, a warning and a conclusion that says why");
    auto state = ThreeSubjects();
    state->NSubjects = 1;
    FakeHost host;
    WriteReport(testing::Finish(*state, host), testing::OptionsOf(*state), host);
    // With one subject the means are that subject's own values.
    EXPECT_EQ(host.results[3], "0.250  300.00  310.00  280.00  290.00     n/a");
    EXPECT_EQ(host.results[6],
              "Conclusion: No test: the paired t-test across subjects needs at least 2 subjects.");
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Only one subject: the paired t-test across subjects needs "
                                       "at least 2, so no t is computed and no point can be "
                                       "significant."});
  }
  {
    SCOPED_TRACE("no percentile points");
    auto state = ThreeSubjects();
    // The tables still hold values, but none may be printed or summed.
    state->NPctiles = 0;
    FakeHost host;
    WriteReport(testing::Finish(*state, host), testing::OptionsOf(*state), host);
    const std::vector<std::string> head = {
        "****** Overall results for 3 subjects: *****",
        "  Pct       X       Y       Z   Bound     t",
        "=====  ======  ======  ======  ======  ======",
        "",
        "Conclusion: No significant violations.",
        "",
        "",
        " ****** Results for Subject 1: *******",
        "   Pct       X       Y       Z   Bound",
        " =====  ======  ======  ======  ======",
        "",
    };
    EXPECT_EQ(std::vector<std::string>(host.results.begin(), host.results.begin() + 11), head);
    // No points give a sum of zero, not a division by zero.
    EXPECT_EQ(host.results.back(), "3\t 0.0000");
  }
}

TEST(WriteReportTest, WideNumbersPushTheRowRight) {
  auto state = ThreeSubjects();
  state->NSubjects = 2;
  state->SubjectResults[1][1] = {12345.678, 310, 280, 290};
  state->SubjectResults[2][1] = {12345.678, 310, 280, 290};  // constant difference: t = 10000
  FakeHost host;
  WriteReport(testing::Finish(*state, host), testing::OptionsOf(*state), host);
  // The X value is one character too wide for its column, so the columns after it move right by
  // one; a space still parts the numbers.
  EXPECT_EQ(host.results[3], "0.250 12345.68  310.00  280.00  290.00 10000.000 !!");
}

// A header of up to 45 characters stays whole. A longer one breaks after the last character within
// 45 that is no letter or digit; without one, it breaks after 22 characters. "Data file: " takes
// 11, so 35 letters split into 11 and 24. The "..." counts too: the second line of the 62
// characters has 3 + 19.
TEST(HeaderWrap, Cases) {
  struct Case {
    const char* name;
    std::string fileName;
    std::vector<std::string> lines;
  };
  const std::string letters62 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::vector<Case> cases = {
      {"exactly 45 characters", std::string(34, 'a'), {"Data file: " + std::string(34, 'a')}},
      {"46 characters",
       std::string(35, 'a'),
       {"Data file: " + std::string(11, 'a'), "..." + std::string(24, 'a')}},
      {"folders",
       "C:\\Experiments\\RedundantTargets\\Session2\\Pilot_data.txt",
       {"Data file: C:\\Experiments\\RedundantTargets\\", "...Session2\\Pilot_data.txt"}},
      {"62 letters and digits",
       letters62,
       {"Data file: abcdefghijk", "...lmnopqrstuvwxyzABCD", "...EFGHIJKLMNOPQRSTUVWXYZ0123456789"}},
      {"characters outside ASCII are one character each",
       "/home/ana/Versuchsdaten/Übung_für_Jürgen_Größe.txt",
       {"Data file: /home/ana/Versuchsdaten/Übung_für_", "...Jürgen_Größe.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapDataFileHeader(c.fileName), c.lines);
  }
}

TEST(AnalysisAndReport, SecondRunShowsOnlyItsOwnSubjects) {
  FakeHost host;
  // Thirty times in steps of 5, so base 300 runs from 300 to 445.
  auto line = [](int base) {
    std::string s;
    for (int k = 0; k < 30; ++k) s += std::to_string(base + 5 * k) + " ";
    return s;
  };
  for (int s = 0; s < 3; ++s) {
    host.data.push_back(line(300 + s));
    host.data.push_back(line(310 + s));
    // The third line of each subject is 40 below the first, so the redundant condition is clearly
    // faster.
    host.data.push_back(line(260 + s));
  }
  ASSERT_TRUE(AnalyzeAndReport(host, {}).ok);
  // Three lines per subject, so six lines leave the first two subjects.
  host.data.resize(6);
  ASSERT_TRUE(AnalyzeAndReport(host, {}).ok);
  EXPECT_EQ(host.results[0], "****** Overall results for 2 subjects: *****");
  EXPECT_EQ(host.results.back().substr(0, 2), "2\t");
}

}  // namespace
}  // namespace quellon
