/*
 * Checks AnalyzeAndReport, the route from data lines and setting texts to a report, with FakeHost
 * standing in for the application. A test fills the host's data and settings, runs the route and
 * compares the returned result with what the host recorded, such as the messages shown and the
 * index of the last line read. Two exits return no result: ConversionError for a setting text that
 * does not convert, and Ended, which carries the exit code where the process would end. Messages
 * are compared in wording and order, so moving a step of the route can fail a test here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis_route.h"
#include "app/batch_run.h"
#include "app/text_numbers.h"
#include "fake_host.h"
#include "quellon/data_line_reader.h"
#include "quellon/text_to_number.h"

namespace quellon {
namespace {

using testing::Ended;
using testing::FakeHost;

// The window's request: the SOAs from the edits, warnings shown.
RouteRequest Request() {
  RouteRequest request;
  request.soasFromTexts = true;
  return request;
}

const char* const OneSubject =
    "Only one subject: the paired t-test across subjects needs at least 2, so no t is computed "
    "and no point can be significant.";
const char* const NotEnough = "There are not enough data lines to analyze!";
const char* const NotMultiple =
    "Warning: Number of data lines is not a multiple of 3. Ignoring extra line(s) at end.";

// Lines that any percentile count up to 10 can be estimated from.
std::vector<std::string> Subject(int shift = 0) {
  // Each line has 20 values 7 ms apart: with shift 0, X runs from 300 to 433, Y from 310 to 443
  // and XY from 250 to 383. The shift moves all three lines together and makes the subjects
  // differ.
  auto line = [shift](int base) {
    std::string s;
    for (int k = 0; k < 20; ++k) s += std::to_string(base + shift + 7 * k) + " ";
    return s;
  };
  return {line(300), line(310), line(250)};
}

std::vector<std::string> Subjects(int n) {
  std::vector<std::string> lines;
  for (int s = 0; s < n; ++s) {
    auto group = Subject(s);
    lines.insert(lines.end(), group.begin(), group.end());
  }
  return lines;
}

TEST(ReadDataLinesTest, BlanksAndTabsSeparate) {
  // Mixed and trailing separators must add no values. The lines are X, Y and XY in that order, so
  // the negative number has to arrive in xy.
  const std::vector<std::string> lines = {" 244\t249   257 \t", "1", "-2.5"};
  const DataLineReading reading = ReadDataLines(
      1, [&](int index, std::string&) { return std::string_view(lines.at(index)); }, Regional{});
  // A failure must end the test here, since the next lines index into the subjects.
  ASSERT_FALSE(reading.failure);
  ASSERT_EQ(reading.study.subjects.size(), 1u);
  EXPECT_EQ(reading.study.subjects[0].x.rts, (std::vector<double>{244, 249, 257}));
  EXPECT_EQ(reading.study.subjects[0].xy.rts, (std::vector<double>{-2.5}));
}

TEST(AnalysisRouteTest, DataLineCountsAndMessages) {
  struct Case {
    const char* name;
    int lines;
    bool ok;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"no lines", 0, false, {NotEnough}},
      {"two lines", 2, false, {NotEnough}},
      {"one subject", 3, true, {OneSubject}},
      {"seven lines, the last never read", 7, true, {NotMultiple}},
      {"500 subjects", 1500, true, {}},
      {"1502 lines", 1502, true, {NotMultiple}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    // One subject more than needed is built and then cut to length: 7 lines come from 3 subjects,
    // 9 lines, cut to 7.
    host.data = Subjects(c.lines / 3 + 1);
    host.data.resize(c.lines);
    // The last line of an incomplete group is made unreadable. Reading it would add an
    // illegal-number message, so the exact comparison of messages proves that it is left alone.
    // With no lines the remainder is 0, and back() is not called on an empty vector.
    if (c.lines % 3 != 0) host.data.back() = "not a number";
    const AnalysisResult result = AnalyzeAndReport(host, Request());
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(host.messages, c.messages);
    if (c.ok) {
      EXPECT_EQ(result.SubjectCount(), c.lines / 3);
    }
  }
}

TEST(AnalysisRouteTest, MoreThan500SubjectsEndsTheProcess) {
  FakeHost host;
  // 501 is the first count past the limit; the 500 that still pass are in the test above.
  host.data = Subjects(501);
  try {
    AnalyzeAndReport(host, Request());
    // Reached only if the route returns, which it must not do here.
    FAIL();
  } catch (const Ended& e) {
    EXPECT_EQ(e.exitCode, 1);
  }
  EXPECT_EQ(host.messages, std::vector<std::string>{
                               "Sorry, this version can only handle a maximum of 500 subjects. "
                               "501 is too many!"});
}

TEST(AnalysisRouteTest, IllegalNumbers) {
  struct Case {
    const char* name;
    int badLine;  // 1-based
    std::string text;
    std::string message;
  };
  // One value more than a line may hold; the test after this one has exactly 30000.
  std::string tooMany;
  for (int k = 0; k < 30001; ++k) tooMany += "300 ";
  const std::vector<Case> cases = {
      {"empty fifth line", 5, "", "Illegal number \"\" encountered in line 5 of data."},
      {"blank line", 2, " \t ", "Illegal number \"\" encountered in line 2 of data."},
      {"letter inside", 4, "244 24x9 257",
       "Illegal number \"24x9\" encountered in line 4 of data."},
      {"comma in period locale", 1, "250,5",
       "Illegal number \"250,5\" encountered in line 1 of data."},
      {"too large for a double", 3, "1 1e400",
       "Illegal number \"1e400\" encountered in line 3 of data."},
      {"too many values", 6, tooMany,
       "Too many values in line 6 of data: at most 30000 are allowed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.data = Subjects(2);
    // badLine counts from 1 as the messages do, while the host's lines and lastLineRead count from
    // 0: the bad fifth line is data[4].
    host.data[c.badLine - 1] = c.text;
    EXPECT_FALSE(AnalyzeAndReport(host, Request()).ok);
    EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(host.lastLineRead, c.badLine - 1) << "no later line is read";
  }
}

TEST(AnalysisRouteTest, ThirtyThousandValuesAreAllowed) {
  FakeHost host;
  host.data = Subject();
  host.data[0].clear();
  // The values cycle through 200 to 499, so only their number is put to the test, not their size.
  for (int k = 0; k < 30000; ++k) host.data[0] += std::to_string(200 + k % 300) + " ";
  EXPECT_TRUE(AnalyzeAndReport(host, Request()).ok);
}

TEST(AnalysisRouteTest, SettingsConversions) {
  {
    SCOPED_TRACE("percentile count not an integer: results cleared, nothing read");
    FakeHost host;
    // The old report is there to show the order of steps: the results are cleared before the
    // percentile count is converted, so they are gone even though the conversion throws.
    host.results = {"old report"};
    host.nPctiles = "ten";
    host.data = Subjects(1);
    EXPECT_THROW(AnalyzeAndReport(host, Request()), ConversionError);
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(host.lastLineRead, -1) << "no data line read";
  }
  {
    SCOPED_TRACE("bad second SOA");
    FakeHost host;
    host.data = Subjects(1);
    // The first SOA is valid, so the exception can come only from the second.
    host.soa1 = "15";
    host.soa2 = "x";
    EXPECT_THROW(AnalyzeAndReport(host, Request()), ConversionError);
    EXPECT_EQ(host.lastLineRead, -1) << "no data line read";
  }
  {
    SCOPED_TRACE("batch mode does not read the SOA edits");
    // Unlike Request(), this leaves soasFromTexts unset, so the SOA comes from the settings.
    // Converting the garbage text would throw.
    RouteRequest request;
    request.settings.soaX = 7;
    FakeHost host;
    host.data = Subjects(1);
    host.soa1 = "garbage";
    const AnalysisResult result = AnalyzeAndReport(host, request);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.soaX, 7);
  }
}

TEST(AnalysisRouteTest, PercentileCounts) {
  {
    SCOPED_TRACE("zero points: read and tabulate, estimate nothing");
    FakeHost host;
    host.nPctiles = "0";
    host.data = Subjects(2);
    EXPECT_TRUE(AnalyzeAndReport(host, Request()).ok);
    // Index 5 is the last of the six lines: with no points to estimate, both subjects are still
    // read in full.
    EXPECT_EQ(host.lastLineRead, 5);
    EXPECT_TRUE(host.messages.empty());
  }
  {
    SCOPED_TRACE("more than 100 points refused");
    FakeHost host;
    host.nPctiles = "101";
    host.data = Subjects(2);
    // A seventh line brings the warning about extra lines, which shows that it comes before the
    // refusal of the percentile count.
    host.data.push_back("extra");
    EXPECT_FALSE(AnalyzeAndReport(host, Request()).ok);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{NotMultiple,
                                        "Sorry, this version can only handle a maximum of 100 "
                                        "percentiles. 101 is too many!"}));
  }
}

TEST(AnalysisRouteTest, PercentileFailureStopsAfterThePoint) {
  FakeHost host;
  // Ten points lie at 0.05, 0.15 and so on to 0.95, so the first is the hardest to reach with few
  // values.
  host.nPctiles = "10";
  host.data = Subjects(3);
  // Subject 2's X: two values give neither the 0.05 point of X nor that of the bound.
  host.data[3] = "100 200";
  // A later subject's bad line is not shown: the run stops at subject 2.
  host.data[7] = "x";
  // One answer for each of the two questions: yes to the first, no to the second. The explanation
  // must therefore be shown once.
  host.answers = {true, false};
  EXPECT_FALSE(AnalyzeAndReport(host, Request()).ok);
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{
                "Unable to estimate  0.050 percentile for observed distribution in condition X "
                "with subject 2.  Would you like more explanation?",
                "Unable to estimate  0.050 percentile for sum of single distributions with "
                "subject 2.  Would you like more explanation?"}));
  EXPECT_EQ(host.percentilesErrorShown, 1);
}

TEST(AnalysisRouteTest, AllFourEstimatesOfAPointFail) {
  FakeHost host;
  // Two values step by 1/2 and three by 1/3, both above the first of four points, 0.5 / 4 = 0.125.
  // The messages follow the order X, Y, XY, then the bound, which is what the indexes 2 and 3
  // below rely on.
  host.data = {"100 200", "100 200", "100 150 200"};
  host.nPctiles = "4";  // 0.125 lies in the first step of all three tables and of the bound
  EXPECT_FALSE(AnalyzeAndReport(host, Request()).ok);
  // The count must hold before messages[2] and messages[3] are read.
  ASSERT_EQ(host.messages.size(), 4u);
  EXPECT_NE(host.messages[2].find("condition XY with subject 1"), std::string::npos);
  EXPECT_NE(host.messages[3].find("sum of single distributions"), std::string::npos);
  EXPECT_TRUE(host.results.empty()) << "no report";

  // Without warnings the failure shows nothing; it is still a failure.
  FakeHost quiet;
  // The same data as above, so that showWarnings is the only thing that differs.
  quiet.data = host.data;
  quiet.nPctiles = "4";
  RouteRequest request = Request();
  request.showWarnings = false;
  EXPECT_FALSE(AnalyzeAndReport(quiet, request).ok);
  EXPECT_TRUE(quiet.messages.empty());
}

// Every kind of failed analysis names its first cause and what helps, for the last line of
// a batch run.
TEST(AnalysisRouteTest, FailureCauseAndHelp) {
  std::string tooMany;
  for (int k = 0; k < 30001; ++k) tooMany += "300 ";
  struct Case {
    const char* name;
    std::vector<std::string> data;
    std::string nPctiles, soa1;
    std::vector<std::string> labels;
    std::string line;
  };
  const std::vector<std::string> two = Subjects(2);
  // The help depends on the cause. Four values step by 1/4: of five percentiles the first, 0.1,
  // lies below that, while two start at 0.25, hence -pcts 2. In the seconds case the 0.5 point is
  // above the first step of three values, 1/3, so the advice is about the unit and not about fewer
  // percentiles. An SOA of -40000 takes an RT of 300 to -39700, outside the range the last line
  // names.
  const std::vector<Case> cases = {
      {"too few lines",
       {"1 2", "3 4"},
       "10",
       "0",
       {},
       "The analysis failed: the data have 2 lines, fewer than the three of one subject; three "
       "data lines per subject: the RTs of X, of Y and of XY. The results file \"r.txt\" is "
       "empty."},
      {"illegal number",
       {"300", "x1", "300"},
       "10",
       "0",
       {},
       "The analysis failed: line 2 of the data holds \"x1\", which is not a number; numbers "
       "only, separated by blanks, with the decimal separator \".\". The results file \"r.txt\" "
       "is empty."},
      {"too many values",
       {tooMany, "300", "300"},
       "10",
       "0",
       {},
       "The analysis failed: line 1 of the data has more than 30000 values; at most 30000 RTs in "
       "one condition of one subject. The results file \"r.txt\" is empty."},
      {"too many percentiles",
       two,
       "101",
       "0",
       {},
       "The analysis failed: 101 percentiles are more than the 100 this version can handle; "
       "fewer percentiles (-pcts 100). The results file \"r.txt\" is empty."},
      {"a percentile of few values, with the subject's label",
       {"300 310 320 330", "300 310 320 330", "250 260 270 280 290"},
       "5",
       "0",
       {"P03"},
       "The analysis failed: the 0.100 percentile of condition X of subject 1 (P03) cannot be "
       "estimated from its 4 values; fewer percentiles (-pcts 2). The results file \"r.txt\" is "
       "empty."},
      {"RTs in seconds",
       {"0.3 0.31 0.4", "0.3 0.35 0.4", "0.25 0.3 0.31"},
       "1",
       "0",
       {},
       "The analysis failed: the 0.500 percentile of condition X of subject 1 cannot be "
       "estimated from its 3 values; RTs in milliseconds (a trial table in seconds needs "
       "-rtunit s). The results file \"r.txt\" is empty."},
      {"the bound at a huge SOA",
       two,
       "2",
       "-40000",
       {},
       "The analysis failed: the 0.250 percentile of the race-model bound of subject 1 cannot be "
       "estimated; SOAs that keep the shifted RTs between 0 and 30000 ms (-soas). The results "
       "file \"r.txt\" is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteRequest request = Request();
    // With warnings off, the cause must reach the line through the result, not through messages
    // shown by the host.
    request.showWarnings = false;
    request.labels = c.labels;
    FakeHost host;
    host.data = c.data;
    host.nPctiles = c.nPctiles;
    host.soa1 = c.soa1;
    const AnalysisResult result = AnalyzeAndReport(host, request);
    EXPECT_FALSE(result.ok);
    // The whole line is compared, so the cause, the help and the file name are all fixed here.
    EXPECT_EQ(AnalysisFailedLine(result, "r.txt"), c.line);
  }
}

// A line that cannot be read stops the run where the subject loop meets it: an earlier
// subject's failure comes first, and an RT beyond the tables ends the process only when it
// is reached.
TEST(AnalysisRouteTest, MessagesInTheOrderTheSubjectLoopMeetsThem) {
  const std::string percentileX =
      "Unable to estimate  0.050 percentile for observed distribution in condition X with "
      "subject 1.  Would you like more explanation?";
  const std::string beyond =
      "Fatal Error: Halting because tabulation routine failed to reach cumulative probability "
      "of 1.0.  This happens because data values exceed the assumed maximum of 30000. One "
      "solution is to rescore your data with any linear transformation to bring them into the "
      "range between 1 and this maximum.";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> lines;  // replaced lines, from 0
    std::vector<std::string> messages;               // the first of them
    int exitCode;                                    // 0: no end of the process
  };
  const std::vector<Case> cases = {
      {"subject 1 fails before line 5's bad number", {{0, "100 200"}, {4, "x"}}, {percentileX}, 0},
      {"subject 1 fails before line 4's RT beyond the tables",
       {{0, "100 200"}, {3, "300 30000"}},
       {percentileX},
       0},
      {"an RT beyond the tables after a good subject ends the process",
       {{4, "300 30000"}},
       {beyond},
       1},
      {"the bad number of subject 1's second line comes before its X fails",
       {{0, "100 200"}, {1, "y"}},
       {"Illegal number \"y\" encountered in line 2 of data."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.data = Subjects(2);
    for (const auto& [index, text] : c.lines) host.data[static_cast<std::size_t>(index)] = text;
    // Stays 0 when the route returns normally; Ended replaces it with the code the process would
    // have ended with.
    int exitCode = 0;
    try {
      EXPECT_FALSE(AnalyzeAndReport(host, Request()).ok);
    } catch (const Ended& e) {
      exitCode = e.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode);
    // Guards the range taken below, which would run past the end if fewer messages came. Only the
    // leading messages are compared, since a failed X can be followed by one about the bound.
    ASSERT_GE(host.messages.size(), c.messages.size());
    EXPECT_EQ(
        std::vector<std::string>(host.messages.begin(), host.messages.begin() + c.messages.size()),
        c.messages);
  }
}

}  // namespace
}  // namespace quellon
