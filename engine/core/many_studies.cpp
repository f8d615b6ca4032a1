/*
 * Analyses batches of studies, given or simulated, on several threads and lays the results out as
 * parallel arrays with one row per study. The random seeds of a study come from the call's seeds
 * and the study's index, so they depend neither on the thread that runs it nor on how a batch is
 * split into calls. AnalyzeMany returns the results themselves, while AnalyzeSimulated draws and
 * analyses block by block and hands each finished block to AppendMany. ManyColumns then gives the
 * filled arrays names and widths. The worker threads share one ManyProgress, and each writes only
 * the result slots of its own studies.
 */
#include "quellon/many_studies.h"

#include "core/many_runs.h"
#include "core/simulation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace quellon {

// The index enters as index + 1 because the mixing below maps 0 to 0: seed 0 with index 0 would
// otherwise give seed 0 again. Unsigned overflow wraps and is intended.
std::uint64_t StudySeed(std::uint64_t seed, std::uint64_t index) {
  // SplitMix64's finalizer of a state that differs in every bit pattern of (seed, index).
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
  // Each step, a xor with a shifted copy or a product with an odd constant, can be undone, so
  // different states never end in the same result. Two indices under one seed therefore get
  // different seeds.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the seed of the simulated data apart from the test seeds that SettingsOfStudy derives:
// with equal seed and index, StudySeed alone would give both the same value.
std::uint64_t DataSeed(std::uint64_t seed, std::uint64_t index) {
  return StudySeed(seed ^ 0xD1B54A32D192ED03ULL, index);
}

std::vector<AnalysisResult> AnalyzeMany(const std::vector<Study>& studies, const Settings& settings,
                                        int threads, std::uint64_t firstIndex) {
  // Sized before the threads start, so that each study can write its own slot without a lock. A
  // cancelled study keeps its slot, with a failure cause.
  std::vector<AnalysisResult> results(studies.size());
  ManyProgress many(settings.progress, studies.size());
  ForEachStudy(studies.size(), threads, [&](std::size_t k) {
    // With firstIndex, a batch can be split: 100 studies in one call get the same seeds as two
    // calls of 50 with firstIndex 0 and 50.
    results[k] = StudyResult(
        [&] { return Analyze(studies[k], SettingsOfStudy(settings, firstIndex + k, many)); }, many);
  });
  return results;
}

// Adds one row per result. The value of study s at point k lies at s * points + k, so every path
// must push exactly one value per point, a filler included, or all later rows shift. Calls that
// fill the same arrays need settings with the same numbers of points.
void AppendMany(ManyArrays& arrays, const std::vector<AnalysisResult>& results,
                const Settings& settings) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  // A negative count becomes 0 here; converted directly it would be a huge unsigned number.
  const std::size_t points = static_cast<std::size_t>(std::max(settings.percentiles, 0));
  // The width comes from the settings, not from a result, so a failed study still fills a whole
  // row.
  const std::size_t vertical = settings.vertical ? VerticalPoints(*settings.vertical).size() : 0;
  arrays.points = points;
  arrays.verticalPoints = vertical;
  for (const AnalysisResult& r : results) {
    ++arrays.studies;
    arrays.ok.push_back(r.ok ? 1 : 0);
    arrays.failure.push_back(r.ok ? std::string() : r.failureCause);
    // A value of a per-point vector, NaN where there is none.
    auto at = [&](const auto& values, std::size_t k) -> double {
      return r.ok && k < values.size() ? static_cast<double>(values[k]) : NaN;
    };
    for (std::size_t k = 0; k < points; ++k) {
      const bool has = r.ok && k < r.means.size();
      arrays.xy.push_back(has ? r.means[k].xy : NaN);
      arrays.bound.push_back(has ? r.means[k].bound : NaN);
      arrays.t.push_back(at(r.tValues, k));
      arrays.p.push_back(at(r.pValues, k));
      // Flags have no NaN: a failed study gets 0, just like a point that is not significant, and
      // only `ok` tells them apart.
      arrays.significant.push_back(r.ok && k < r.significant.size() && r.significant[k]);
      const bool tested =
          r.permutation.ran && k < r.permutation.tested.size() && r.permutation.tested[k];
      arrays.permutationP.push_back(tested ? r.permutation.p[k] : NaN);
      arrays.griceT.push_back(r.grice.ran ? at(r.grice.t, k) : NaN);
      arrays.griceP.push_back(r.grice.ran ? at(r.grice.p, k) : NaN);
      arrays.griceSignificant.push_back(r.grice.ran && k < r.grice.significant.size() &&
                                        r.grice.significant[k]);
    }
    arrays.permutationMinP.push_back(r.ok && r.permutation.ran ? r.permutation.overallP : NaN);
    arrays.capacityZ.push_back(r.ok && r.capacity.ran ? r.capacity.group.z : NaN);
    arrays.capacityP.push_back(r.ok && r.capacity.ran ? r.capacity.group.p : NaN);
    for (std::size_t k = 0; k < vertical; ++k) {
      arrays.verticalT.push_back(r.vertical.ran ? at(r.vertical.t, k) : NaN);
      arrays.verticalP.push_back(r.vertical.ran ? at(r.vertical.pFwer, k) : NaN);
    }
    arrays.verticalMinP.push_back(r.ok && r.vertical.ran ? r.vertical.overallP : NaN);
    const CalibratedResult& c = r.calibrated;
    for (std::size_t k = 0; k < points; ++k) {
      const bool tested = c.ran && k < c.tested.size() && c.tested[k];
      arrays.calibratedT.push_back(tested ? c.t[k] : NaN);
      arrays.calibratedP.push_back(tested ? c.p[k] : NaN);
    }
    arrays.calibratedMinP.push_back(r.ok && c.ran ? c.overallP : NaN);
    const AreaResult& area = r.area;
    const bool areaTested = r.ok && area.ran && area.subjects.size() >= 2;
    arrays.areaT.push_back(areaTested ? area.a.t : NaN);
    arrays.areaP.push_back(areaTested ? area.a.pSignFlip : NaN);
    arrays.areaBcT.push_back(areaTested ? area.aBc.t : NaN);
    arrays.areaBcP.push_back(areaTested ? area.aBc.pSignFlip : NaN);
    // NaN means that the single-subject tests gave no result, 0 that they ran and counted nobody.
    // With 10 subjects, 8 of them tested and 3 of those with p = 0.01, the row holds tested 8 and
    // rejectedD 3.
    double tested = NaN, rejectedD = NaN, rejectedArea = NaN;
    if (r.ok && r.single.ran) {
      tested = rejectedD = rejectedArea = 0;
      for (const SingleSubjectResult& one : r.single.subjects) {
        if (!one.tested) continue;
        ++tested;
        rejectedD += one.p < 0.05;
        rejectedArea += one.pArea < 0.05;
      }
    }
    arrays.singleTested.push_back(tested);
    arrays.singleRejectedD.push_back(rejectedD);
    arrays.singleRejectedArea.push_back(rejectedArea);
  }
}

// Each row sets one of its three pointers, by the kind of value: numbers, flags or texts. They
// point into `a`, which must outlive the columns, while the widths are copied now.
std::vector<ManyColumn> ManyColumns(const ManyArrays& a) {
  const std::size_t p = a.points, v = a.verticalPoints;
  return {
      {"ok", 1, nullptr, &a.ok, nullptr},
      {"failure", 1, nullptr, nullptr, &a.failure},
      {"xy", p, &a.xy, nullptr, nullptr},
      {"bound", p, &a.bound, nullptr, nullptr},
      {"t", p, &a.t, nullptr, nullptr},
      {"p", p, &a.p, nullptr, nullptr},
      {"significant", p, nullptr, &a.significant, nullptr},
      {"permutation_p", p, &a.permutationP, nullptr, nullptr},
      {"permutation_min_p", 1, &a.permutationMinP, nullptr, nullptr},
      {"grice_t", p, &a.griceT, nullptr, nullptr},
      {"grice_p", p, &a.griceP, nullptr, nullptr},
      {"grice_significant", p, nullptr, &a.griceSignificant, nullptr},
      {"capacity_z", 1, &a.capacityZ, nullptr, nullptr},
      {"capacity_p", 1, &a.capacityP, nullptr, nullptr},
      {"vertical_t", v, &a.verticalT, nullptr, nullptr},
      {"vertical_p", v, &a.verticalP, nullptr, nullptr},
      {"vertical_min_p", 1, &a.verticalMinP, nullptr, nullptr},
      {"calibrated_t", p, &a.calibratedT, nullptr, nullptr},
      {"calibrated_p", p, &a.calibratedP, nullptr, nullptr},
      {"calibrated_min_p", 1, &a.calibratedMinP, nullptr, nullptr},
      {"area_t", 1, &a.areaT, nullptr, nullptr},
      {"area_p", 1, &a.areaP, nullptr, nullptr},
      {"area_bc_t", 1, &a.areaBcT, nullptr, nullptr},
      {"area_bc_p", 1, &a.areaBcP, nullptr, nullptr},
      {"single_tested", 1, &a.singleTested, nullptr, nullptr},
      {"single_rejected_d", 1, &a.singleRejectedD, nullptr, nullptr},
      {"single_rejected_area", 1, &a.singleRejectedArea, nullptr, nullptr},
  };
}

Outcome<ManyArrays> AnalyzeSimulated(const SimulationSettings& simulation, std::size_t studies,
                                     std::uint64_t seed, const Settings& settings, int threads,
                                     std::uint64_t firstIndex) {
  // Settings that make no study fail before any thread starts.
  if (std::optional<Error> refusal = SimulationRefusal(simulation)) return *refusal;
  ManyArrays arrays;
  ManyProgress many(settings.progress, studies);
  const StudySimulator simulator(simulation);  // its tables shared by the threads
  // In blocks, so that a long simulation holds a block's results at a time.
  const std::size_t block = 256 * static_cast<std::size_t>(std::max(threads, 1));
  std::vector<AnalysisResult> results;
  // With 4 threads a block is 1024 studies, so 2500 studies run as 1024, 1024 and 452.
  for (std::size_t first = 0; first < studies; first += block) {
    const std::size_t count = std::min(block, studies - first);
    results.assign(count, AnalysisResult{});
    ForEachStudy(count, threads, [&](std::size_t k) {
      // Counted over the whole call: without `first`, every block would repeat the seeds of the
      // first one.
      const std::uint64_t index = firstIndex + first + k;
      results[k] = StudyResult(
          [&] {
            return Analyze(simulator.Simulate(DataSeed(seed, index)),
                           SettingsOfStudy(settings, index, many));
          },
          many);
    });
    // All threads of the block have been joined here, so the arrays need no lock and the rows stay
    // in index order.
    AppendMany(arrays, results, settings);
    // Checked after appending: the block in which the call was cancelled keeps its rows, later
    // blocks get none, and arrays.studies can be below `studies`.
    if (many.Cancelled()) break;
  }
  // The loop did not run, but the arrays still need their widths for ManyColumns.
  if (studies == 0) AppendMany(arrays, {}, settings);
  return arrays;
}

}  // namespace quellon
