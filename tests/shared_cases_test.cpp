// The shared cases (tests/shared_cases): the library, from a trial table read into a study,
// and the batch run give each case's report byte for byte. The R and Python packages' tests
// read the same table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_host.h"
#include "app/headless_run.h"
#include "outcome_checks.h"
#include "quellon/analysis.h"
#include "quellon/plan_report.h"
#include "quellon/trial_table.h"

namespace quellon {
namespace {

using testing::Must;

namespace fs = std::filesystem;

// Runs each row of a tab-separated case table through two paths, direct library calls and
// RunBatch, and compares both with the same stored file. The params built from a row serve both
// paths: the library half scans them into settings, and the batch half takes them as its command
// line. The plan test adds its -plancsv words in between. Batch output goes to a scratch folder
// named by process id, so test processes running at once do not overwrite each other's results.
const fs::path Folder = fs::path(QUELLON_SOURCE_DIR) / "tests" / "shared_cases";

// Binary mode keeps line ends as stored, which the byte comparisons need. A file that cannot be
// opened gives an empty string and no error, so the tests check that the expected text is not
// empty before they compare with it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  // getline yields no last part when the text ends in the separator: "a\tb\t" gives two parts in
  // the loop and gets its empty third one here.
  if (!text.empty() && text.back() == at) parts.emplace_back();
  return parts;
}

// The rows of cases.tsv (or plans.tsv) by their column names.
std::vector<std::map<std::string, std::string>> Cases(const char* table = "cases.tsv") {
  std::istringstream lines(ReadFile(Folder / table));
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> names = Split(line, '\t');
  std::vector<std::map<std::string, std::string>> cases;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = Split(line, '\t');
    std::map<std::string, std::string> row;
    // A short row is filled up with empty cells, so at() finds every column of the header. Cells
    // beyond the header are dropped.
    for (std::size_t k = 0; k < names.size(); ++k) row[names[k]] = k < cells.size() ? cells[k] : "";
    cases.push_back(row);
  }
  return cases;
}

// Splits at runs of whitespace, so an empty options cell adds no params, and an option's value
// cannot hold a blank.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(SharedCasesTest, LibraryAndBatchRunGiveTheReport) {
  const auto cases = Cases();
  // A table that cannot be read gives no cases, and the loop below would then pass without
  // checking anything.
  ASSERT_GE(cases.size(), 8u);
  const fs::path scratch =
      fs::temp_directory_path() / ("quellon-shared-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("name"));
    const std::string expected = ReadFile(Folder / (c.at("name") + ".txt"));
    ASSERT_FALSE(expected.empty());
    const fs::path results = scratch / "results.txt";
    std::vector<std::string> params = {(Folder / c.at("data")).string(), results.string()};
    for (const std::string& word : Words(c.at("options"))) params.push_back(word);

    // The library: the options' settings, the table read into a study, analysed.
    CommandLineState cl;
    ScanCommandLine(params, Regional{}, cl, [](std::string_view) {});
    ASSERT_TRUE(cl.OptionValueErrors.empty());
    Settings settings = cl.Settings.analysis;
    // The percentile count is taken from the option's own text; without the option the scanned
    // analysis settings stand.
    if (const Choice* pcts = cl.Options.Find("-percentiles"))
      settings.percentiles = std::stoi(pcts->texts.at(0));
    const std::string bytes = ReadFile(Folder / c.at("data"));
    const Study study =
        Must(ImportTrialTable(bytes, cl.Settings.import, c.at("data"), Regional{})).ToStudy();
    const AnalysisResult result = Analyze(study, settings);
    ASSERT_TRUE(result.ok) << result.failureCause;
    EXPECT_EQ(ReportText(result), expected);

    // The batch run.
    std::FILE* sink = std::tmpfile();
    HeadlessHost host(sink);
    EXPECT_EQ(RunBatch(params, Regional{}, host, sink), 0);
    std::fclose(sink);
    EXPECT_EQ(ReadFile(results), expected);
  }
  fs::remove_all(scratch);
}

// The plans: the batch run's -plancsv, and the library's planner on the table read into a
// study, give each plan's table byte for byte (the packages' tests compare theirs too).
TEST(SharedCasesTest, LibraryAndBatchRunGiveThePlan) {
  const auto cases = Cases("plans.tsv");
  ASSERT_GE(cases.size(), 2u);
  const fs::path scratch =
      fs::temp_directory_path() / ("quellon-plans-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("name"));
    const std::string expected = ReadFile(Folder / (c.at("name") + ".csv"));
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> params = {(Folder / c.at("data")).string(),
                                       (scratch / "plan.txt").string()};
    for (const std::string& word : Words(c.at("options"))) params.push_back(word);
    CommandLineState cl;
    ScanCommandLine(params, Regional{}, cl, [](std::string_view) {});
    ASSERT_TRUE(cl.OptionValueErrors.empty());
    // The plan is dereferenced further down, so a row whose options ask for no plan must stop
    // here.
    ASSERT_TRUE(cl.Settings.plan.has_value());
    Settings settings = cl.Settings.analysis;
    if (const Choice* pcts = cl.Options.Find("-percentiles"))
      settings.percentiles = std::stoi(pcts->texts.at(0));
    const Study study = Must(ImportTrialTable(ReadFile(Folder / c.at("data")), cl.Settings.import,
                                              c.at("data"), Regional{}))
                            .ToStudy();
    PlanSettings plan = *cl.Settings.plan;
    // Set on the library's copy only. Its table must still equal the file that the batch run is
    // held to, so the thread count may not change a byte.
    plan.threads = 3;
    EXPECT_EQ(PlanCsv(Must(PlanStudy(study, plan, settings))), expected);

    // Added after the scan, so the library half sees only the row's own options.
    params.push_back("-plancsv");
    params.push_back((scratch / "plan.csv").string());
    std::FILE* sink = std::tmpfile();
    HeadlessHost host(sink);
    EXPECT_EQ(RunBatch(params, Regional{}, host, sink), 0);
    std::fclose(sink);
    EXPECT_EQ(ReadFile(scratch / "plan.csv"), expected);
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quellon
