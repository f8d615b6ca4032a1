// The analysis as a library: Analyze on a study in memory gives every number of the batch run
// on the same data bit for bit, the same report and CSV bytes, from several threads at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/headless_host.h"
#include "app/headless_run.h"
#include "quellon/analysis.h"
#include "report/csv_export.h"

namespace quellon {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string, not an error, so a missing report shows up as a difference in the comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The study as a data file of three lines per subject, every value as its exact double.
std::string DataLines(const Study& study) {
  std::string text;
  // The longest output of %.17g is 24 characters, such as a negative number with a three-digit
  // exponent, so 40 leaves room.
  char number[40];
  for (const StudySubject& subject : study.subjects) {
    // The order X, Y, XY is the one StudyOfFile reads back. Labels and omissions are not written,
    // so a study that has them would not survive the trip through the file.
    for (const Sample* sample : {&subject.x, &subject.y, &subject.xy}) {
      for (size_t k = 0; k < sample->rts.size(); ++k) {
        // Seventeen significant digits are enough to read any double back unchanged: 0.1 is
        // written as 0.10000000000000001. With fewer digits the batch run would work on slightly
        // different RTs and the exact comparisons would fail.
        std::snprintf(number, sizeof number, "%.17g", sample->rts[k]);
        if (k > 0) text += ' ';
        text += number;
      }
      text += '\n';
    }
  }
  return text;
}

// Reads a data file without the program's own reader, so the library's input does not depend on
// the code it is compared with. Each line becomes one sample, an empty line an empty one, and
// reading a line stops at the first word that is not a number.
Study StudyOfFile(const fs::path& path) {
  std::istringstream lines(ReadFile(path));
  Study study;
  std::string line;
  std::vector<std::vector<double>> samples;
  while (std::getline(lines, line)) {
    std::istringstream values(line);
    samples.emplace_back();
    for (double v; values >> v;) samples.back().push_back(v);
  }
  // Three lines make a subject, and one or two left over are dropped: with 7 lines the loop takes
  // s = 0 and 3. Writing s + 2 on the left avoids size() - 2, which would wrap round for an empty
  // file.
  for (size_t s = 0; s + 2 < samples.size(); s += 3)
    study.subjects.push_back({"", {samples[s]}, {samples[s + 1]}, {samples[s + 2]}, {}});
  return study;
}

// Subjects with RTs from a shifted lognormal-like mix, whole or fractional milliseconds.
Study RandomStudy(int subjects, int trials, bool fractional, unsigned seed) {
  // A fixed seed repeats the same study on every run. The standard leaves the method of
  // normal_distribution to the library, so the RTs may differ between platforms; do not write
  // expected numbers derived from them into a test.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 0.25);
  // Captures the generator by reference, so each sample continues the random stream. A copy would
  // give every sample the same noise.
  auto sample = [&](double centre) {
    Sample s;
    for (int k = 0; k < trials; ++k) {
      // The factor has a median of 1, so the median RT is about 200 + centre: 460 ms for X, 480
      // for Y and 415 for XY. Every RT is above 200, which keeps the studies clear of the check
      // for negative RTs.
      double rt = 200 + centre * std::exp(noise(rng));
      s.rts.push_back(fractional ? std::round(rt * 1000) / 1000 : std::round(rt));
    }
    return s;
  };
  Study study;
  // The members of a braced list are evaluated from left to right, so X, Y and XY draw from the
  // generator in a fixed order.
  for (int s = 0; s < subjects; ++s)
    study.subjects.push_back({"", sample(260), sample(280), sample(215), {}});
  return study;
}

// One study with its settings in two forms. Both must be changed together, because the batch run
// sees only the options and the library only the settings.
struct Case {
  const char* name;
  Study study;
  Settings settings;
  std::vector<std::string> options;  // the same settings on the command line
};

// Builds the cases anew on each call. Together they cover the defaults, all tests on whole RTs,
// fractional values, the vertical test, and a permutation test with few subjects.
std::vector<Case> Cases() {
  const fs::path example = fs::path(QUELLON_SOURCE_DIR) / "examples" / "study.txt";
  std::vector<Case> cases;
  cases.push_back({"example study, defaults", StudyOfFile(example), {}, {}});
  Settings everything;
  everything.percentiles = 20;
  everything.soaX = 0;
  everything.soaY = 20;
  everything.grice = true;
  everything.capacity = true;
  everything.permutation = PermutationSettings{2000, 0.1, 0.6, 7};
  cases.push_back({"example study, every test",
                   StudyOfFile(example),
                   everything,
                   {"-pcts", "20", "-soas", "0", "20", "-grice", "-capacity", "-permutations",
                    "2000", "-permrange", "0.1", "0.6", "-seed", "7"}});
  Settings fractional;
  fractional.percentiles = 7;
  // A negative, fractional SOA also checks that the command line takes "-12.5" as a value, not as
  // an option.
  fractional.soaX = -12.5;
  fractional.soaY = 3.25;
  cases.push_back({"fractional RTs and SOAs",
                   RandomStudy(9, 60, true, 3),
                   fractional,
                   {"-pcts", "7", "-soas", "-12.5", "3.25"}});
  Settings vertical;
  // Low and high bound, step, sign vectors, seed. The 10000 has no counterpart among the options,
  // so this case also requires the command line's default to be that number.
  vertical.vertical = VerticalSettings{0.1, 0.4, 0.1, 10000, 9};
  cases.push_back({"example study, vertical test",
                   StudyOfFile(example),
                   vertical,
                   {"-vertical", "-vpoints", "0.1", "0.4", "0.1", "-seed", "9"}});
  Settings exact;
  exact.percentiles = 5;
  // Six subjects have only 2^6 = 64 different sign vectors, far fewer than the 100000 asked for.
  // The options name neither range nor seed, so those must agree with the program's defaults.
  exact.permutation = PermutationSettings{100000, 0, 1, 1};
  exact.grice = true;
  cases.push_back({"exact permutation test, few subjects",
                   RandomStudy(6, 40, false, 11),
                   exact,
                   {"-pcts", "5", "-permutations", "100000", "-grice"}});
  return cases;
}

// What one batch run leaves behind: its exit code, the bytes of its two files, and the numbers
// themselves.
struct BatchRun {
  int exitCode;
  std::string report;
  std::string csv;
  AnalysisResult result;  // the numbers of the batch run
};

// Writes the study to a file, runs the batch program on it within this process, and reads its
// output back. The file names are the same for every case, so the runs in one directory must
// follow one another.
BatchRun RunBatch(const Case& c, const fs::path& dir) {
  const fs::path data = dir / "data.txt", results = dir / "results.txt", csv = dir / "table.csv";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the batch run opens it.
  std::ofstream(data, std::ios::binary) << DataLines(c.study);
  std::vector<std::string> params = {data.string(), results.string(), "-csv", csv.string()};
  params.insert(params.end(), c.options.begin(), c.options.end());
  // Takes what the run would print, keeping it out of the test's output; the file vanishes when it
  // is closed.
  std::FILE* sink = std::tmpfile();
  BatchRun run;
  HeadlessHost host(sink);
  std::optional<AnalysisResult> result;
  // The qualified name picks the program's batch run, not this helper of the same name.
  run.exitCode = quellon::RunBatch(params, Regional{}, host, sink, {}, &result);
  std::fclose(sink);
  run.report = ReadFile(results);
  run.csv = ReadFile(csv);
  // A run that hands over no result leaves run.result at its default, so the caller checks the
  // exit code first.
  if (result) run.result = *result;
  return run;
}

// Compares with ==, without a tolerance: the library and the batch run must do the same arithmetic
// in the same order. A NaN would fail even if both sides had it, as NaN is not equal to itself.
void ExpectSameNumbers(const AnalysisResult& a, const AnalysisResult& b) {
  EXPECT_EQ(a.pcts, b.pcts);
  EXPECT_EQ(a.means, b.means);
  EXPECT_EQ(a.tValues, b.tValues);
  EXPECT_EQ(a.significant, b.significant);
  EXPECT_EQ(a.subjects, b.subjects);
  EXPECT_EQ(a.violations, b.violations);
  EXPECT_EQ(a.permutation.ran, b.permutation.ran);
  EXPECT_EQ(a.permutation.t, b.permutation.t);
  EXPECT_EQ(a.permutation.p, b.permutation.p);
  EXPECT_EQ(a.grice.mean, b.grice.mean);
  EXPECT_EQ(a.grice.t, b.grice.t);
  EXPECT_EQ(a.grice.p, b.grice.p);
  EXPECT_EQ(a.grice.subjects, b.grice.subjects);
  // The sizes must agree before the loop indexes both lists. ASSERT returns from this helper only,
  // so the calling test goes on with its next check.
  ASSERT_EQ(a.capacity.subjects.size(), b.capacity.subjects.size());
  for (size_t s = 0; s < a.capacity.subjects.size(); ++s) {
    EXPECT_EQ(a.capacity.subjects[s].test.z, b.capacity.subjects[s].test.z);
    // The curves are compared by length alone; their values are covered by the comparison of
    // report and CSV only as far as those print them.
    EXPECT_EQ(a.capacity.subjects[s].curve.size(), b.capacity.subjects[s].curve.size());
  }
  EXPECT_EQ(a.capacity.group.z, b.capacity.group.z);
  EXPECT_EQ(a.vertical.ran, b.vertical.ran);
  EXPECT_EQ(a.vertical.times, b.vertical.times);
  EXPECT_EQ(a.vertical.d, b.vertical.d);
  EXPECT_EQ(a.vertical.t, b.vertical.t);
  EXPECT_EQ(a.vertical.pFwer, b.vertical.pFwer);
}

TEST(LibraryTest, AnalyzeGivesTheBatchRunsNumbersReportAndCsv) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("quellon-library-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const BatchRun batch = RunBatch(c, dir);
    // Stops the whole test, because without a finished run every later comparison would fail with
    // misleading differences.
    ASSERT_EQ(batch.exitCode, 0);
    const AnalysisResult result = Analyze(c.study, c.settings);
    ASSERT_TRUE(result.ok) << result.failureCause;
    ExpectSameNumbers(result, batch.result);
    // The report holds formatted numbers, so this checks the text and its layout beyond the values
    // compared above.
    EXPECT_EQ(ReportText(result), batch.report);
    EXPECT_EQ(ResultsCsv(result), batch.csv);
  }
  fs::remove_all(dir);
}

TEST(LibraryTest, SeveralThreadsAtOnce) {
  const std::vector<Case> cases = Cases();
  // The expected reports are made one at a time before any thread starts, so state shared between
  // analyses would show as a difference later.
  std::vector<std::string> alone;
  for (const Case& c : cases) alone.push_back(ReportText(Analyze(c.study, c.settings)));
  // Five cases give 15 slots, one per thread. The vector has its full size before the threads
  // start and never grows, so each thread writes its own element without a lock.
  std::vector<std::string> together(cases.size() * 3);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < together.size(); ++k) {
    // k is captured by value, because the loop changes it while the threads run. The rest is
    // captured by reference and outlives them thanks to the joins below.
    threads.emplace_back([&, k] {
      const Case& c = cases[k % cases.size()];
      together[k] = ReportText(Analyze(c.study, c.settings));
    });
  }
  // All threads must be joined before the results are read; the join also makes their writes
  // visible here.
  for (std::thread& t : threads) t.join();
  // Threads 0, 5 and 10 ran the same case, so each expected report is compared three times.
  for (size_t k = 0; k < together.size(); ++k) EXPECT_EQ(together[k], alone[k % cases.size()]);
}

TEST(LibraryTest, FailuresAndLimitsAreData) {
  struct Row {
    const char* name;
    Study study;
    int percentiles;
    const char* cause;  // the start of failureCause; nullptr: the analysis succeeds
  };
  Study tiny;
  // Two RTs per condition are too few for the default points, whose lowest is 0.050. The label P1
  // must appear in the cause next to the subject's number.
  tiny.subjects.push_back({"P1", {{300, 310}}, {{305, 320}}, {{280, 290}}, {}});
  // A copy, so the extra RT below leaves tiny as it is for the other rows.
  Study late = tiny;
  late.subjects[0].y.rts.push_back(30000);
  Study none;
  // More subjects and points than the program's limits: the library has none of its own.
  Study many = RandomStudy(520, 1000, false, 5);
  const Row rows[] = {
      {"a percentile that cannot be estimated", tiny, 10,
       "the 0.050 percentile of condition X of subject 1 (P1)"},
      {"an RT beyond the tables", late, 2, "condition Y of subject 1 (P1) has an RT of 30000"},
      {"no subjects", none, 10, "the study has no subjects"},
      {"520 subjects and 110 points", many, 110, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings settings;
    settings.percentiles = row.percentiles;
    const AnalysisResult result = Analyze(row.study, settings);
    if (row.cause == nullptr) {
      EXPECT_TRUE(result.ok) << result.failureCause;
      EXPECT_EQ(result.SubjectCount(), 520);
      EXPECT_EQ(result.pcts.size(), 110u);
      continue;
    }
    EXPECT_FALSE(result.ok);
    // rfind with position 0 can match only at the start, so this asks whether the cause begins
    // with the expected text without searching the rest.
    EXPECT_EQ(result.failureCause.rfind(row.cause, 0), 0u) << result.failureCause;
    EXPECT_FALSE(result.failureHelp.empty());
  }
  // The warnings of a failed point come as messages, without the program's question.
  Settings ten;
  const AnalysisResult failed = Analyze(tiny, ten);
  ASSERT_FALSE(failed.messages.empty());
  const Message& warning = failed.messages[0];
  EXPECT_EQ(warning.text,
            "Unable to estimate  0.050 percentile for observed distribution in condition X with "
            "subject 1");
  // Messages are data: what they concern, counted from 0.
  EXPECT_EQ(warning.code, MessageCode::PercentileNotEstimated);
  // The text counts subjects from 1, the field from 0: "subject 1" is 0 here, and the 0.050
  // percentile is point 0.
  EXPECT_EQ(warning.subject, 0);
  EXPECT_EQ(warning.condition, "X");
  EXPECT_EQ(warning.point, 0);
}

// Settings and samples that would give results that are not true, or that no memory holds,
// are refused before anything is computed; Analyze never throws and never ends the process.
TEST(LibraryTest, SettingsThatWouldMakeFalseResultsAreRefused) {
  // A sound study that each row spoils in one way, so a refusal can only come from that row's
  // change.
  const Study study = RandomStudy(10, 40, false, 3);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::function<void(Settings&, Study&)> change;
    const char* cause;  // the start of failureCause
  };
  // Returns a change to be applied later. The count is captured by value, since the parameter is
  // gone by the time the row runs.
  auto permutations = [](int k) {
    return [k](Settings& s, Study&) {
      s.permutation = PermutationSettings{};
      s.permutation->permutations = k;
    };
  };
  // The number of sign vectors defaults to a valid 10000, so that rows about the points fail
  // because of the points alone.
  auto vertical = [](double low, double high, double step, int k = 10000) {
    return [=](Settings& s, Study&) { s.vertical = VerticalSettings{low, high, step, k, 1}; };
  };
  // Each row expects its own cause, so a refusal for another reason does not pass. The NaN rows
  // matter because every ordered comparison with NaN is false, and a plain test such as low > high
  // would let it through. A step of 1e-9 from 0.05 to 0.3 would mean 250 million points.
  const Row rows[] = {
      {"no sign vectors", permutations(0), "the permutation test is asked for 0 sign vectors"},
      {"a negative count", permutations(-1), "the permutation test is asked for -1 sign"},
      {"a reversed range",
       [](Settings& s, Study&) {
         s.permutation = PermutationSettings{10000, 0.9, 0.1, 1};
       },
       "the permutation test's range of points is not two ordered numbers"},
      {"an SOA that is not a number", [=](Settings& s, Study&) { s.soaX = nan; },
       "the SOA of X is not a finite number"},
      {"an infinite SOA", [=](Settings& s, Study&) { s.soaY = -inf; },
       "the SOA of Y is not a finite number"},
      {"a vertical test without sign vectors", vertical(0.05, 0.3, 0.05, 0),
       "the vertical test is asked for 0 sign vectors"},
      {"an infinite vertical step", vertical(0.05, 0.3, inf), "the vertical test's points"},
      {"a vertical step of 0", vertical(0.05, 0.3, 0), "the vertical test's points"},
      {"vertical points reversed", vertical(0.3, 0.05, 0.05), "the vertical test's points"},
      {"a vertical bound that is not a number", vertical(nan, 0.3, 0.05),
       "the vertical test's points"},
      {"too many vertical points", vertical(0.05, 0.3, 1e-9),
       "the vertical test's points are more than 1000"},
      {"a billion percentiles", [](Settings& s, Study&) { s.percentiles = 1000000000; },
       "1000000000 percentiles are more than any sample can support"},
      {"percentiles that no memory holds",
       [](Settings& s, Study& st) {
         s.percentiles = 30000;
         // Fills up to 5000 subjects with copies of the first: 30000 percentiles for each are 150
         // million values per table, 1.2 GB as doubles. The refusal must come from the arithmetic,
         // before such memory is asked for.
         st.subjects.resize(5000, st.subjects[0]);
       },
       "30000 percentiles of 5000 subjects would need more memory"},
      {"a negative RT", [](Settings&, Study& st) { st.subjects[3].y.rts[7] = -1; },
       "condition Y of subject 4 has a negative RT"},
      {"negative omissions", [](Settings&, Study& st) { st.subjects[0].xy.omissions = -2; },
       "condition XY of subject 1 has a negative number of omissions"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings settings;
    // Every row starts from a fresh copy, so no change carries over to the next.
    Study changed = study;
    row.change(settings, changed);
    AnalysisResult result;
    // An exception would be a failure of its own here, since a refusal must arrive in the result.
    ASSERT_NO_THROW(result = Analyze(changed, settings));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failureCause.rfind(row.cause, 0), 0u) << result.failureCause;
    EXPECT_FALSE(result.failureHelp.empty());
  }
}

// The messages of a successful analysis, in order, with their codes: one subject has no t
// across subjects, so the permutation test cannot run either.
TEST(LibraryTest, MessagesAreDataInTheirOrder) {
  const Study one = RandomStudy(1, 60, false, 8);
  Settings settings;
  settings.permutation = PermutationSettings{};
  const AnalysisResult result = Analyze(one, settings);
  // The analysis still succeeds; what could not be computed is told in messages, not as a failure.
  ASSERT_TRUE(result.ok) << result.failureCause;
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].code, MessageCode::OneSubject);
  EXPECT_EQ(result.messages[0].subject, 0);
  EXPECT_EQ(result.messages[1].code, MessageCode::PermutationNotRun);
  EXPECT_EQ(result.messages[1].text,
            "The permutation test needs at least 2 subjects and one tested percentile.");
  EXPECT_FALSE(result.permutation.ran);
}

// A study given one subject at a time: the same numbers as the whole study; a subject that
// cannot be read stops the analysis there, after the earlier subjects' messages.
class VectorSource : public SubjectSource {
 public:
  // failAt counts from 0, and -1 means that no read fails, as no subject has that number. The
  // study is held by reference and must outlive the source.
  VectorSource(const Study& study, int failAt) : study_(study), failAt_(failAt) {}
  int SubjectCount() const override { return static_cast<int>(study_.subjects.size()); }
  std::optional<SourceFailure> ReadSubject(int s, StudySubject& subject) override {
    // Counts the calls, so a subject asked for twice or out of order fails the test. The count is
    // never reset, so a source serves a single analysis.
    EXPECT_EQ(s, next_++) << "subjects are asked for in order, each once";
    // The failure carries a message for the list and, apart from it, the cause and help for the
    // result; "why" is the cause the test below looks for.
    if (s == failAt_)
      return SourceFailure{{MessageCode::IllegalNumber, -1, "", -1, "unreadable"}, "why", "help"};
    // The subject is copied into the caller's object, and an empty return value means success.
    subject = study_.subjects[static_cast<std::size_t>(s)];
    return std::nullopt;
  }

 private:
  const Study& study_;
  int failAt_;
  int next_ = 0;
};

TEST(LibraryTest, SubjectSources) {
  Study study = RandomStudy(6, 40, true, 11);
  study.subjects[2].label = "P03";  // a label after unlabelled subjects
  Settings settings;
  // Turns on tests that need data from all subjects, to show that reading one at a time loses
  // nothing they use.
  settings.grice = settings.capacity = true;
  settings.permutation = PermutationSettings{2000, 0.0, 1.0, 5};
  settings.vertical = VerticalSettings{};
  const AnalysisResult whole = Analyze(study, settings);
  // Reads every subject without failure, so any difference from whole comes from the way the study
  // was delivered.
  VectorSource all(study, -1);
  const AnalysisResult read = Analyze(all, settings);
  ASSERT_TRUE(whole.ok && read.ok) << read.failureCause;
  EXPECT_EQ(ReportText(read), ReportText(whole));
  EXPECT_EQ(ResultsCsv(read), ResultsCsv(whole));
  // Subjects without a label keep an empty entry, so the list stays in step with the subjects even
  // when the first label appears at the third.
  EXPECT_EQ(read.labels, (std::vector<std::string>{"", "", "P03", "", "", ""}));

  struct Row {
    const char* name;
    int failAt;
    bool firstFails;  // subject 1 has too few RTs for the points
    std::vector<MessageCode> messages;
    std::string cause;
  };
  // In the second row X, Y and XY of subject 1 each miss a percentile, and the bound, which rests
  // on them, is missing too. IllegalNumber is absent: the failure of subject 1 settles the
  // outcome, and the later unreadable subject adds nothing.
  const std::vector<Row> rows = {
      {"the fourth subject unreadable", 3, false, {MessageCode::IllegalNumber}, "why"},
      {"subject 1 fails before the unreadable one is met",
       3,
       true,
       {MessageCode::PercentileNotEstimated, MessageCode::PercentileNotEstimated,
        MessageCode::PercentileNotEstimated, MessageCode::BoundNotEstimated},
       "the 0.050 percentile of condition X of subject 1 cannot be estimated from its 2 values"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Study failing = study;
    if (row.firstFails) {
      StudySubject& first = failing.subjects[0];
      first.x.rts = first.y.rts = first.xy.rts = {300, 310};
    }
    // A new source for each row, because its count must begin at 0.
    VectorSource source(failing, row.failAt);
    const AnalysisResult result = Analyze(source, Settings{});
    EXPECT_FALSE(result.ok);
    std::vector<MessageCode> codes;
    for (const Message& message : result.messages) codes.push_back(message.code);
    // Compares the whole list, so an extra message or another order fails as well.
    EXPECT_EQ(codes, row.messages);
    EXPECT_EQ(result.failureCause.substr(0, row.cause.size()), row.cause);
  }
}

// Memory that runs out is a failure with its cause, not an exception that ends the process.
// Run in a child whose address space is limited (not under AddressSanitizer, whose shadow
// memory needs more address space than any such limit leaves).
TEST(LibraryTest, MemoryThatRunsOutIsAFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#else
  // Built before the fork, so the child inherits it and the limit set there does not affect its
  // making.
  Study study = RandomStudy(1, 20, false, 4);
  study.subjects.resize(3000, study.subjects[0]);
  // The limit would stay with the process for good, so it is set in a child and the later tests
  // keep their memory.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    rlimit limit{};
    // One GiB. With 3000 subjects and 20000 percentiles a single table of doubles takes 480 MB, so
    // the tables cannot fit and an allocation must fail during the analysis.
    limit.rlim_cur = limit.rlim_max = 1024ull * 1024 * 1024;
    setrlimit(RLIMIT_AS, &limit);
    Settings settings;
    settings.percentiles = 20000;  // about 3.8 GB of tables, within the analysis's own limit
    const AnalysisResult result = Analyze(study, settings);
    // Any other failure does not count: the cause has to name memory.
    const bool memory = !result.ok && result.failureCause.find("memory") != std::string::npos;
    // _exit ends the child at once. A return would run the remaining tests a second time, and exit
    // would flush output buffers copied from the parent and run its exit handlers.
    _exit(memory ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exception that escaped would end the child by SIGABRT, which is reported here. WTERMSIG has
  // a meaning only for a child ended by a signal, and it is evaluated only when this check fails.
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace quellon
