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
#include "quellon/trial_table.h"

namespace quellon {
namespace {

using testing::Must;

namespace fs = std::filesystem;

const fs::path Folder = fs::path(QUELLON_SOURCE_DIR) / "tests" / "shared_cases";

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
  if (!text.empty() && text.back() == at) parts.emplace_back();
  return parts;
}

// The rows of cases.tsv by their column names.
std::vector<std::map<std::string, std::string>> Cases() {
  std::istringstream lines(ReadFile(Folder / "cases.tsv"));
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> names = Split(line, '\t');
  std::vector<std::map<std::string, std::string>> cases;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = Split(line, '\t');
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < names.size(); ++k) row[names[k]] = k < cells.size() ? cells[k] : "";
    cases.push_back(row);
  }
  return cases;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(SharedCasesTest, LibraryAndBatchRunGiveTheReport) {
  const auto cases = Cases();
  ASSERT_GE(cases.size(), 6u);
  const fs::path scratch =
      fs::temp_directory_path() / ("quellon-shared-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at("name"));
    const std::string expected = ReadFile(Folder / (c.at("name") + ".txt"));
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> conditions = Words(c.at("conditions"));
    const std::vector<std::string> soa = Words(c.at("soa"));
    const std::vector<std::string> vertical = Words(c.at("vertical"));
    ASSERT_EQ(conditions.size(), 3u);
    ASSERT_EQ(soa.size(), 2u);

    // The library: the table read into a study, analysed.
    ImportSettings import;
    import.subjectColumn = c.at("subject");
    import.conditionColumn = c.at("condition");
    import.rtColumn = c.at("rt");
    import.conditionValues = {conditions[0], conditions[1], conditions[2]};
    import.catchValue = c.at("catch");
    const std::string bytes = ReadFile(Folder / c.at("data"));
    const Study study = Must(ImportTrialTable(bytes, import, c.at("data"), Regional{})).ToStudy();
    Settings settings;
    settings.percentiles = std::stoi(c.at("percentiles"));
    settings.soaX = std::stod(soa[0]);
    settings.soaY = std::stod(soa[1]);
    settings.grice = c.at("grice") == "1";
    settings.capacity = c.at("capacity") == "1";
    settings.andDesign = c.at("design") == "and";
    if (!c.at("permutations").empty())
      settings.permutation =
          PermutationSettings{std::stoi(c.at("permutations")), 0.0, 1.0, std::stoull(c.at("seed"))};
    if (c.at("calibrated") == "1")
      settings.calibrated =
          CalibratedSettings{std::stoi(c.at("permutations")), 0.0, 1.0, std::stoull(c.at("seed"))};
    if (!vertical.empty()) {
      VerticalSettings v;
      v.low = std::stod(vertical[0]);
      v.high = std::stod(vertical[1]);
      v.step = std::stod(vertical[2]);
      settings.vertical = v;
    }
    const AnalysisResult result = Analyze(study, settings);
    ASSERT_TRUE(result.ok) << result.failureCause;
    EXPECT_EQ(ReportText(result), expected);

    // The batch run with the options the row stands for.
    const fs::path results = scratch / "results.txt";
    std::vector<std::string> params = {(Folder / c.at("data")).string(),
                                       results.string(),
                                       "-table",
                                       c.at("subject"),
                                       c.at("condition"),
                                       c.at("rt"),
                                       "-conditions",
                                       conditions[0],
                                       conditions[1],
                                       conditions[2],
                                       "-pcts",
                                       c.at("percentiles"),
                                       "-soas",
                                       soa[0],
                                       soa[1]};
    if (settings.grice) params.push_back("-grice");
    if (settings.capacity) params.push_back("-capacity");
    if (settings.andDesign) params.insert(params.end(), {"-design", "and"});
    if (settings.permutation)
      params.insert(params.end(), {"-permutations", c.at("permutations"), "-seed", c.at("seed")});
    if (settings.vertical)
      params.insert(params.end(), {"-vertical", "-vpoints", vertical[0], vertical[1], vertical[2]});
    if (!import.catchValue.empty()) params.insert(params.end(), {"-catch", import.catchValue});
    if (settings.calibrated) params.push_back("-calibrated");
    std::FILE* sink = std::tmpfile();
    HeadlessHost host(sink);
    EXPECT_EQ(RunBatch(params, Regional{}, host, sink), 0);
    std::fclose(sink);
    EXPECT_EQ(ReadFile(results), expected);
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quellon
