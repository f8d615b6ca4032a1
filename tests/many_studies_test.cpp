// Many studies in one call: each study's result is Analyze's with the study's own seed, the
// same whatever the number of threads and however the studies are split over calls.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "outcome_checks.h"
#include "quellon/many_studies.h"

namespace quellon {
namespace {

using testing::Must;

// The generator's seed is fixed, so two calls with the same count give the same studies, and a
// test may call this again rather than share data. Each study has six subjects with 30 times per
// condition, rounded to whole milliseconds, so ties occur. XY's centre of 370 lies below both 400
// and 410, which makes the redundant condition the fastest on average.
std::vector<Study> SimulatedStudies(int count) {
  std::mt19937 rng(11);
  std::normal_distribution<double> rt(0.0, 40.0);
  std::vector<Study> studies(static_cast<std::size_t>(count));
  for (Study& study : studies) {
    for (int s = 0; s < 6; ++s) {
      StudySubject subject;
      // The pairs hold pointers into the local subject, so the loop fills its three samples in
      // place; the push_back has to come after it, or the study would store empty samples.
      for (auto [sample, centre] : {std::pair{&subject.x, 400.0}, std::pair{&subject.y, 410.0},
                                    std::pair{&subject.xy, 370.0}})
        for (int k = 0; k < 30; ++k) sample->rts.push_back(std::round(centre + rt(rng)));
      study.subjects.push_back(subject);
    }
  }
  return studies;
}

// Switches on four resampling methods, each with a different base seed (7, 9, 5 and 3), so that a
// seed handed to the wrong method would show in the reports. The counts are small to keep the many
// repeated analyses short. SeedsByIndexWhateverTheSplit repeats the four seeds as literals, so
// change them in both places.
Settings Tested() {
  Settings settings;
  settings.percentiles = 5;
  settings.permutation = PermutationSettings{};
  settings.permutation->permutations = 200;
  settings.permutation->seed = 7;
  settings.vertical = VerticalSettings{};
  settings.vertical->permutations = 100;
  settings.vertical->seed = 9;
  settings.calibrated = CalibratedSettings{50, 0.0, 1.0, 5};
  settings.single = SingleSettings{20, 3};
  return settings;
}

// A failed study is represented by its cause, so comparing two of these lists compares successes
// and failures alike, in study order.
std::vector<std::string> Reports(const std::vector<AnalysisResult>& results) {
  std::vector<std::string> reports;
  for (const AnalysisResult& r : results) reports.push_back(r.ok ? ReportText(r) : r.failureCause);
  return reports;
}

TEST(ManyStudiesTest, SeedsByIndexWhateverTheSplit) {
  const std::vector<Study> studies = SimulatedStudies(9);
  const Settings settings = Tested();
  const std::vector<std::string> serial = Reports(AnalyzeMany(studies, settings));
  // An assertion rather than an expectation, because the loop below indexes serial by study.
  ASSERT_EQ(serial.size(), studies.size());
  // Each is Analyze's with the study's seeds.
  for (std::size_t k = 0; k < studies.size(); ++k) {
    // The settings are copied for each study, so that the base seeds in settings stay as they are
    // for the later calls.
    Settings own = settings;
    own.permutation->seed = StudySeed(7, k);
    own.vertical->seed = StudySeed(9, k);
    own.calibrated->seed = StudySeed(5, k);
    own.single->seed = StudySeed(3, k);
    const AnalysisResult alone = Analyze(studies[k], own);
    ASSERT_TRUE(alone.ok) << alone.failureCause;
    EXPECT_EQ(serial[k], ReportText(alone)) << "study " << k;
  }
  // If all studies got the same report or the same seed, the comparisons above could still hold;
  // these lines show that reports differ and that a seed depends on both the index and the base
  // seed.
  EXPECT_NE(serial[0], serial[1]);
  EXPECT_NE(StudySeed(7, 0), StudySeed(7, 1));
  EXPECT_NE(StudySeed(7, 0), StudySeed(8, 0));
  // Threads, and the studies split over two calls.
  EXPECT_EQ(Reports(AnalyzeMany(studies, settings, 4)), serial);
  const std::vector<Study> first(studies.begin(), studies.begin() + 4);
  const std::vector<Study> rest(studies.begin() + 4, studies.end());
  // The last argument is the index of the call's first study. The second call starts at 4, so its
  // first study takes StudySeed(7, 4), as it did in the single call; starting at 0 it would reuse
  // the seeds of studies 0 to 4.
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
    // Packs both counts into one number: one study done of six is 106, two of six 206.
    heard.push_back(done * 100 + total);
    return done < 2;  // cancelled after the second study
  };
  const std::vector<AnalysisResult> results = AnalyzeMany(studies, settings);
  EXPECT_EQ(heard, (std::vector<long long>{106, 206}));
  // The refusal comes after the second study has finished, so that study keeps its result; the
  // later ones still have an entry, with a cause in place of numbers.
  EXPECT_TRUE(results[0].ok && results[1].ok);
  for (std::size_t k = 2; k < results.size(); ++k) {
    EXPECT_FALSE(results[k].ok);
    EXPECT_EQ(results[k].failureCause, "The analysis was cancelled before this study.");
  }
  // No studies is valid input, even with more threads than studies.
  EXPECT_TRUE(AnalyzeMany({}, Tested(), 3).empty());

  // A long study is stopped while it runs (the packages' Ctrl-C comes this way): the progress
  // is heard during the study, and the study stopped midway is no result.
  settings.single = SingleSettings{100000000, 3};
  heard.clear();
  settings.progress = [&](long long done, long long total) {
    heard.push_back(done * 100 + total);
    return heard.size() < 3;
  };
  const std::vector<AnalysisResult> stopped = AnalyzeMany({studies[0], studies[1]}, settings, 1);
  // Each 2 is 0 * 100 + 2: no study was done at any of the three calls, so the refusal fell inside
  // the first one.
  EXPECT_EQ(heard, (std::vector<long long>{2, 2, 2}));
  EXPECT_EQ(stopped[0].failureCause, "The analysis was cancelled during this study.");
  EXPECT_EQ(stopped[1].failureCause, "The analysis was cancelled before this study.");
  SimulationSettings simulation;
  simulation.subjects = 5;
  heard.clear();
  const ManyArrays simulated = Must(AnalyzeSimulated(simulation, 1000, 1, settings, 2));
  // With two threads too, nothing is reported after the refusal, or heard would hold more than
  // three entries.
  EXPECT_EQ(heard.size(), 3u);
  // The arrays cover fewer studies than were asked for, and none of those they hold is marked as a
  // success.
  EXPECT_LT(simulated.studies, 1000u);
  EXPECT_EQ(std::count(simulated.ok.begin(), simulated.ok.end(), 1), 0);
}

TEST(ManyStudiesTest, SimulatedArraysHoldEachStudysNumbersWhateverTheSplit) {
  SimulationSettings simulation;
  simulation.subjects = 5;
  simulation.trials = 30;
  Settings settings = Tested();
  settings.grice = true;
  settings.capacity = true;
  // Seven simulated studies with data seed 21. No thread count or first index is given here; the
  // later calls with 3 threads and with first index 3 are compared with this one.
  const ManyArrays serial = Must(AnalyzeSimulated(simulation, 7, 21, settings));
  ASSERT_EQ(serial.studies, 7u);
  ASSERT_EQ(serial.points, 5u);
  ASSERT_EQ(serial.verticalPoints, VerticalPoints(*settings.vertical).size());
  // The points of all studies lie one study after another: 7 studies of 5 points make 35, and
  // study k starts at 5 * k.
  ASSERT_EQ(serial.t.size(), 35u);
  // Study 3 is Analyze's on its own data and seeds.
  std::vector<Study> studies;
  for (std::uint64_t k = 0; k < 7; ++k)
    studies.push_back(Must(SimulateStudy(simulation, DataSeed(21, k))));
  ManyArrays expected;
  // The expected arrays are built the long way: each study is simulated from its own DataSeed,
  // then all are analysed by AnalyzeMany and flattened.
  AppendMany(expected, AnalyzeMany(studies, settings), settings);
  for (const auto& [name, a, b] :
       {std::tuple{"t", &serial.t, &expected.t}, std::tuple{"p", &serial.p, &expected.p},
        std::tuple{"permutation", &serial.permutationP, &expected.permutationP},
        std::tuple{"vertical", &serial.verticalP, &expected.verticalP},
        std::tuple{"calibrated", &serial.calibratedP, &expected.calibratedP},
        std::tuple{"capacity", &serial.capacityZ, &expected.capacityZ},
        std::tuple{"grice", &serial.griceT, &expected.griceT}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(a->size(), b->size());
    // NaN is not equal to itself, so a value missing on both sides has to be accepted explicitly;
    // a NaN on one side fails.
    for (std::size_t k = 0; k < a->size(); ++k)
      EXPECT_TRUE((*a)[k] == (*b)[k] || (std::isnan((*a)[k]) && std::isnan((*b)[k]))) << k;
  }
  EXPECT_EQ(serial.ok, std::vector<unsigned char>(7, 1));
  // Without this the comparison above could pass on NaN alone for this study.
  EXPECT_FALSE(std::isnan(serial.permutationMinP[3]));
  // Threads and splits give the same arrays.
  const ManyArrays threaded = Must(AnalyzeSimulated(simulation, 7, 21, settings, 3));
  EXPECT_EQ(threaded.t, serial.t);
  // Four studies from index 3 are studies 3 to 6 of the serial call, hence the offset of 3 * 5 =
  // 15 into p.
  const ManyArrays tail = Must(AnalyzeSimulated(simulation, 4, 21, settings, 2, 3));
  EXPECT_EQ(std::vector<double>(serial.p.begin() + 15, serial.p.end()), tail.p);
  // The same base seed and index give different seeds for the data and for the analysis, so a
  // caller may use one number for both without the two drawing the same random stream.
  EXPECT_NE(DataSeed(21, 0), StudySeed(21, 0));
}

}  // namespace
}  // namespace quellon
