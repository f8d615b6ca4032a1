/*
 * Runs PrepareAnalysis and ReadDataLine on a run state from NewRunState and a FakeHost that
 * supplies lines, settings and answers. What a run did is read from the state, such as its error
 * code, subject count and index of the last line read, and from the messages the host collected.
 * The state is changed in place and keeps what was set when a call fails or throws, so the cases
 * start from a fresh one; the last test reuses a state on purpose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_run.h"
#include "engine/analysis_run.h"
#include "engine/text_to_number.h"
#include "fake_host.h"

namespace quellon {
namespace {

using testing::Ended;
using testing::FakeHost;
using testing::NewRunState;

const char* const NotEnough = "There are not enough data lines to analyze!";
const char* const NotMultiple =
    "Warning: Number of data lines is not a multiple of 3. Ignoring extra line(s) at end.";

// Lines that any percentile count up to 10 can be estimated from.
std::vector<std::string> Subject(int shift = 0) {
  // Base 300 gives the twenty values 300, 307 and so on up to 433. Twenty is the least that serves
  // 10 percentiles, whose lowest point is 0.05 = 1/20.
  auto line = [shift](int base) {
    std::string s;
    for (int k = 0; k < 20; ++k) s += std::to_string(base + shift + 7 * k) + " ";
    return s;
  };
  return {line(300), line(310), line(250)};
}

// Three lines are appended for each subject, so the X line of subject 2 has index 3. The tests
// below replace lines by such an index.
std::vector<std::string> Subjects(int n) {
  std::vector<std::string> lines;
  for (int s = 0; s < n; ++s) {
    auto group = Subject(s);
    lines.insert(lines.end(), group.begin(), group.end());
  }
  return lines;
}

TEST(ReadDataLineTest, BlanksAndTabsSeparate) {
  auto state = NewRunState();
  FakeHost host;
  host.data = {" 244\t249   257 \t"};
  // The reader moves the index on before it takes a line: from -1 it goes to 0, the line just
  // read. A caller that starts at the first line must therefore set -1.
  state->DataLineIndex = -1;
  // The values are stored from entry 1, so three of them need an array of four. The -1 in entry 0
  // would show a stray write.
  double values[4] = {-1, -1, -1, -1};
  int n = 0;
  ReadDataLine(*state, host, values, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(values[0], -1) << "entry 0 is never written";
  EXPECT_EQ(values[1], 244);
  EXPECT_EQ(values[2], 249);
  EXPECT_EQ(values[3], 257);
  EXPECT_EQ(state->DataLineIndex, 0);
}

TEST(PrepareAnalysisTest, DataLineCountsAndMessages) {
  struct Case {
    const char* name;
    int lines;
    bool ok;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"no lines", 0, false, {NotEnough}},
      {"two lines", 2, false, {NotEnough}},
      {"one subject", 3, true, {}},
      {"seven lines, the last never read", 7, true, {NotMultiple}},
      {"500 subjects", 1500, true, {}},
      {"1502 lines", 1502, true, {NotMultiple}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = NewRunState();
    FakeHost host;
    // Rounded up to whole subjects, then cut: 1502 lines come from 501 subjects, or 1503 lines.
    host.data = Subjects(c.lines / 3 + 1);
    host.data.resize(c.lines);
    // If the surplus line were parsed, the text would give an illegal number; a successful run
    // shows that it was skipped.
    if (c.lines % 3 != 0) host.data.back() = "not a number";
    EXPECT_EQ(PrepareAnalysis(*state, host), c.ok);
    EXPECT_EQ(host.messages, c.messages);
    // Whole subjects are counted even when the run is refused: 2 lines leave 0 and 7 lines leave
    // 2.
    EXPECT_EQ(state->NSubjects, c.lines / 3);
  }
}

TEST(PrepareAnalysisTest, MoreThan500SubjectsEndsTheProcess) {
  auto state = NewRunState();
  FakeHost host;
  host.data = Subjects(501);
  // Ended takes the place of the end of the process, so that the exit code and the message shown
  // before it can be checked here.
  try {
    PrepareAnalysis(*state, host);
    FAIL();
  } catch (const Ended& e) {
    EXPECT_EQ(e.exitCode, 1);
  }
  EXPECT_EQ(host.messages, std::vector<std::string>{
                               "Sorry, this version can only handle a maximum of 500 subjects. "
                               "501 is too many!"});
}

TEST(PrepareAnalysisTest, IllegalNumbers) {
  struct Case {
    const char* name;
    int badLine;  // 1-based
    std::string text;
    std::string message;
  };
  std::string tooMany;
  for (int k = 0; k < 30001; ++k) tooMany += "300 ";
  // Bad lines are placed in both subjects. "250,5" is one illegal entry and not two numbers, as
  // the comma does not separate values, and 1e400 is refused because a double cannot hold it.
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
    auto state = NewRunState();
    FakeHost host;
    host.data = Subjects(2);
    host.data[c.badLine - 1] = c.text;
    EXPECT_FALSE(PrepareAnalysis(*state, host));
    // The same code stands for an unreadable entry and for a line with too many values; a
    // percentile that cannot be estimated gives 3 instead.
    EXPECT_EQ(state->ErrorCode, 4);
    EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(state->DataLineIndex, c.badLine - 1) << "no later line is read";
  }
}

TEST(PrepareAnalysisTest, ThirtyThousandValuesAreAllowed) {
  auto state = NewRunState();
  FakeHost host;
  host.data = Subject();
  host.data[0].clear();
  // Fills X to the limit exactly, with values from 200 to 499, so no value comes near the upper
  // end of the tables.
  for (int k = 0; k < 30000; ++k) host.data[0] += std::to_string(200 + k % 300) + " ";
  EXPECT_TRUE(PrepareAnalysis(*state, host));
  // With a single subject, DistX still holds that subject's table after the call.
  EXPECT_EQ(state->DistX.NValues, 30000);
}

TEST(PrepareAnalysisTest, SettingsConversions) {
  {
    SCOPED_TRACE("percentile count not an integer: results cleared, nothing read");
    auto state = NewRunState();
    FakeHost host;
    host.results = {"old report"};
    host.nPctiles = "ten";
    host.data = Subjects(1);
    EXPECT_THROW(PrepareAnalysis(*state, host), ConversionError);
    // The clearing happens before the conversion that throws, so an old report cannot be taken for
    // the result of this run.
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(state->DataLineIndex, 0) << "no data line read";
  }
  {
    SCOPED_TRACE("bad second SOA: the first is already taken");
    auto state = NewRunState();
    FakeHost host;
    host.data = Subjects(1);
    host.soa1 = "15";
    host.soa2 = "x";
    EXPECT_THROW(PrepareAnalysis(*state, host), ConversionError);
    // An exception does not undo what was already stored: the first SOA and the subject count are
    // set by then, so the state is partly updated.
    EXPECT_EQ(state->SOAX, 15);
    EXPECT_EQ(state->NSubjects, 1);
  }
  {
    SCOPED_TRACE("batch mode does not read the SOA edits");
    auto state = NewRunState();
    // In this mode SOAX comes from the state itself. The edit holds text that would throw if it
    // were converted.
    state->CommandLineMode = true;
    state->SOAX = 7;
    FakeHost host;
    host.data = Subjects(1);
    host.soa1 = "garbage";
    EXPECT_TRUE(PrepareAnalysis(*state, host));
    EXPECT_EQ(state->SOAX, 7);
  }
}

TEST(PrepareAnalysisTest, PercentileCounts) {
  {
    SCOPED_TRACE("zero points: read and tabulate, estimate nothing");
    auto state = NewRunState();
    FakeHost host;
    host.nPctiles = "0";
    host.data = Subjects(2);
    EXPECT_TRUE(PrepareAnalysis(*state, host));
    // The index counts from 0, so 5 is the last of six lines: all of them are read though no
    // percentile is wanted.
    EXPECT_EQ(state->DataLineIndex, 5);
    EXPECT_TRUE(host.messages.empty());
  }
  {
    SCOPED_TRACE("more than 100 points refused");
    auto state = NewRunState();
    FakeHost host;
    host.nPctiles = "101";
    host.data = Subjects(2);
    // Makes seven lines, so that the warning about the surplus line and the refusal of 101 points
    // both appear, in that order.
    host.data.push_back("extra");
    EXPECT_FALSE(PrepareAnalysis(*state, host));
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{NotMultiple,
                                        "Sorry, this version can only handle a maximum of 100 "
                                        "percentiles. 101 is too many!"}));
  }
}

TEST(PrepareAnalysisTest, PercentileFailureStopsAfterThePoint) {
  auto state = NewRunState();
  FakeHost host;
  host.nPctiles = "10";
  host.data = Subjects(3);
  // Subject 2's X: two values give neither the 0.05 point of X nor that of the bound.
  host.data[3] = "100 200";
  // Yes to the first question and no to the second, so the explanation is shown once.
  host.answers = {true, false};
  EXPECT_FALSE(PrepareAnalysis(*state, host));
  EXPECT_EQ(state->ErrorCode, 3);
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{
                "Unable to estimate  0.050 percentile for observed distribution in condition X "
                "with subject 2.  Would you like more explanation?",
                "Unable to estimate  0.050 percentile for sum of single distributions with "
                "subject 2.  Would you like more explanation?"}));
  EXPECT_EQ(host.percentilesErrorShown, 1);
  EXPECT_EQ(state->DataLineIndex, 5) << "subject 3 is never read";
}

TEST(PrepareAnalysisTest, AllFourEstimatesOfAPointFail) {
  auto state = NewRunState();
  FakeHost host;
  // The lowest of 4 percentiles is (1 - 0.5) / 4 = 0.125, while the first steps are 1/2 for X and
  // Y and 1/3 for XY.
  host.data = {"100 200", "100 200", "100 150 200"};
  host.nPctiles = "4";  // 0.125 lies in the first step of all three tables and of the bound
  EXPECT_FALSE(PrepareAnalysis(*state, host));
  ASSERT_EQ(host.messages.size(), 4u);
  EXPECT_NE(host.messages[2].find("condition XY with subject 1"), std::string::npos);
  EXPECT_NE(host.messages[3].find("sum of single distributions"), std::string::npos);
  EXPECT_EQ(state->ErrorCode, 3);
  // Estimates that failed read as 0, so the error code has to be checked before these results are
  // used. Both indices start at 1.
  EXPECT_EQ(state->SubjectResults[1][1].x, 0.0);
  EXPECT_EQ(state->SubjectResults[1][1].bound, 0.0);
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// Every kind of failed analysis names its first cause and what helps, for the last line of
// a batch run.
TEST(PrepareAnalysisTest, FailureCauseAndHelp) {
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
  // The cases pair a cause with the advice that fits it. Four values cannot give the 0.1 point of
  // 5 percentiles but can give 0.25, the lowest of 2, so "-pcts 2" is advised. Three values would
  // do for the 0.5 point, so with RTs below 1 the unit is named, and with an SOA of -40000 the
  // SOAs are.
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
    auto state = NewRunState();
    // The cause must be kept in the state even when no message is shown, since the last line of a
    // batch run is built from it.
    state->ShowWarnings = false;
    state->SubjectLabels = c.labels;
    FakeHost host;
    host.data = c.data;
    host.nPctiles = c.nPctiles;
    host.soa1 = c.soa1;
    EXPECT_FALSE(PrepareAnalysis(*state, host));
    EXPECT_EQ(AnalysisFailedLine(*state, "r.txt"), c.line);
  }
  // A successful run leaves no cause behind from an earlier one.
  auto state = NewRunState();
  FakeHost host;
  host.data = {"1 2", "3 4"};
  // Two lines are too few, so this run fails and leaves a cause in the state that the next run has
  // to clear.
  PrepareAnalysis(*state, host);
  host.data = Subjects(2);
  host.nPctiles = "2";
  EXPECT_TRUE(PrepareAnalysis(*state, host));
  EXPECT_EQ(state->FailureCause, "");
}

}  // namespace
}  // namespace quellon
