// Many studies in one call: each study's result is Analyze's with the study's own seed, the
// same whatever the number of threads and however the studies are split over calls.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "quellon/many_studies.h"

namespace quellon {
namespace {

std::vector<Study> SimulatedStudies(int count) {
  std::mt19937 rng(11);
  std::normal_distribution<double> rt(0.0, 40.0);
  std::vector<Study> studies(static_cast<std::size_t>(count));
  for (Study& study : studies) {
    for (int s = 0; s < 6; ++s) {
      StudySubject subject;
      for (auto [sample, centre] : {std::pair{&subject.x, 400.0}, std::pair{&subject.y, 410.0},
                                    std::pair{&subject.xy, 370.0}})
        for (int k = 0; k < 30; ++k) sample->rts.push_back(std::round(centre + rt(rng)));
      study.subjects.push_back(subject);
    }
  }
  return studies;
}

Settings Tested() {
  Settings settings;
  settings.percentiles = 5;
  settings.permutation = PermutationSettings{};
  settings.permutation->permutations = 200;
  settings.permutation->seed = 7;
  settings.vertical = VerticalSettings{};
  settings.vertical->permutations = 100;
  settings.vertical->seed = 9;
  return settings;
}

std::vector<std::string> Reports(const std::vector<AnalysisResult>& results) {
  std::vector<std::string> reports;
  for (const AnalysisResult& r : results) reports.push_back(r.ok ? ReportText(r) : r.failureCause);
  return reports;
}

TEST(ManyStudiesTest, SeedsByIndexWhateverTheSplit) {
  const std::vector<Study> studies = SimulatedStudies(9);
  const Settings settings = Tested();
  const std::vector<std::string> serial = Reports(AnalyzeMany(studies, settings));
  ASSERT_EQ(serial.size(), studies.size());
  // Each is Analyze's with the study's seeds.
  for (std::size_t k = 0; k < studies.size(); ++k) {
    Settings own = settings;
    own.permutation->seed = StudySeed(7, k);
    own.vertical->seed = StudySeed(9, k);
    const AnalysisResult alone = Analyze(studies[k], own);
    ASSERT_TRUE(alone.ok) << alone.failureCause;
    EXPECT_EQ(serial[k], ReportText(alone)) << "study " << k;
  }
  EXPECT_NE(serial[0], serial[1]);
  EXPECT_NE(StudySeed(7, 0), StudySeed(7, 1));
  EXPECT_NE(StudySeed(7, 0), StudySeed(8, 0));
  // Threads, and the studies split over two calls.
  EXPECT_EQ(Reports(AnalyzeMany(studies, settings, 4)), serial);
  const std::vector<Study> first(studies.begin(), studies.begin() + 4);
  const std::vector<Study> rest(studies.begin() + 4, studies.end());
  std::vector<std::string> split = Reports(AnalyzeMany(first, settings, 2, 0));
  for (const std::string& report : Reports(AnalyzeMany(rest, settings, 3, 4)))
    split.push_back(report);
  EXPECT_EQ(split, serial);
}

TEST(ManyStudiesTest, ProgressCountsStudiesAndCancels) {
  const std::vector<Study> studies = SimulatedStudies(6);
  Settings settings = Tested();
  std::vector<long long> heard;
  settings.progress = [&](long long done, long long total) {
    heard.push_back(done * 100 + total);
    return done < 2;  // cancelled after the second study
  };
  const std::vector<AnalysisResult> results = AnalyzeMany(studies, settings);
  EXPECT_EQ(heard, (std::vector<long long>{106, 206}));
  EXPECT_TRUE(results[0].ok && results[1].ok);
  for (std::size_t k = 2; k < results.size(); ++k) {
    EXPECT_FALSE(results[k].ok);
    EXPECT_EQ(results[k].failureCause, "The analysis was cancelled before this study.");
  }
  EXPECT_TRUE(AnalyzeMany({}, Tested(), 3).empty());
}

}  // namespace
}  // namespace quellon
