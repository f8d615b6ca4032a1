/// \file
/// Many studies analysed in one call, for simulation studies: one Analyze per study with the
/// same settings, on several threads, with a seed of its own for each study that depends only
/// on the settings' seed and the study's index, never on how the work is split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/simulation.h"

namespace quellon {

/// The seed of the study with this index (0, 1, 2, ... over the whole simulation) for the
/// tests that draw at random (permutation, vertical, calibrated, single-participant, area):
/// SplitMix64's output mixed from the seed and the index, so neighbouring studies get unrelated
/// sign vectors.
std::uint64_t StudySeed(std::uint64_t seed, std::uint64_t index);

/// Analyzes each study with `settings`, the seeds of its tests that draw at random replaced by
/// StudySeed(their seed, firstIndex + k) for the k-th study; the results in the
/// studies' order. `threads` (at least 1) work at once; the results do not depend on it, and
/// studies split over several calls give the same results when each call passes the index of
/// its first study. The settings' progress callback, when set, hears (studies done, studies)
/// from one thread at a time, after each study and every 50 ms at most while studies run;
/// returning false stops the running studies at their next step and begins no other: those
/// studies are not ok, their failure cause saying they were cancelled.
std::vector<AnalysisResult> AnalyzeMany(const std::vector<Study>& studies, const Settings& settings,
                                        int threads = 1, std::uint64_t firstIndex = 0);

/// The numbers a simulation study counts, of many results, as flat arrays: [study] or
/// [study][point] row by row; NaN where a study failed or a test was not run.
struct ManyArrays {
  std::size_t studies = 0;
  std::size_t points = 0;                  ///< percentile points
  std::size_t verticalPoints = 0;          ///< the vertical test's points
  std::vector<unsigned char> ok;           ///< [study]
  std::vector<std::string> failure;        ///< [study]: the cause; empty when ok
  std::vector<double> xy, bound, t, p;     ///< [study][point]: means over subjects, t of Bound - Z
  std::vector<unsigned char> significant;  ///< [study][point]: the report's "!!"
  std::vector<double> permutationP;        ///< [study][point]: adjusted p (NaN untested)
  std::vector<double> permutationMinP;     ///< [study]: the smallest adjusted p
  std::vector<double> griceT, griceP;      ///< [study][point]
  std::vector<unsigned char> griceSignificant;
  std::vector<double> capacityZ, capacityP;  ///< [study]: the group's
  std::vector<double> verticalT, verticalP;  ///< [study][point]: t, family-wise p
  std::vector<double> verticalMinP;          ///< [study]
  std::vector<double> calibratedT,
      calibratedP;                     ///< [study][point]: t, family-wise p (NaN untested)
  std::vector<double> calibratedMinP;  ///< [study]
  /// [study]: the area's group tests, t and sign-flip p of A and of A_bc.
  std::vector<double> areaT, areaP, areaBcT, areaBcP;
  /// [study]: participants tested alone, and of them those whose D or A+ has p < .05.
  std::vector<double> singleTested, singleRejectedD, singleRejectedArea;
};

/// One array of ManyArrays by its name, as the packages return it: its values per study
/// (`perStudy` 1), per study and percentile point, or per study and vertical point.
struct ManyColumn {
  const char* name;
  std::size_t perStudy;                     ///< values per study
  const std::vector<double>* numbers;       ///< or
  const std::vector<unsigned char>* flags;  ///< or
  const std::vector<std::string>* texts;
};

/// Every array, in the order the packages list them.
std::vector<ManyColumn> ManyColumns(const ManyArrays& arrays);

/// Appends the results of studies analysed with `settings` to the arrays (whose point counts
/// the settings fix).
void AppendMany(ManyArrays& arrays, const std::vector<AnalysisResult>& results,
                const Settings& settings);

/// Simulates `studies` studies and analyses each: study k's data from
/// SimulateStudy(simulation, DataSeed(seed, firstIndex + k)), its sign vectors seeded as
/// AnalyzeMany seeds them. On `threads` threads; the arrays do not depend on it, nor on how
/// the studies are split over calls. The settings' progress is heard and cancels as in
/// AnalyzeMany; a cancelled call's arrays end with the block of studies that was running.
Outcome<ManyArrays> AnalyzeSimulated(const SimulationSettings& simulation, std::size_t studies,
                                     std::uint64_t seed, const Settings& settings, int threads = 1,
                                     std::uint64_t firstIndex = 0);

/// The seed of simulated study `index`'s data: a stream apart from the sign vectors' even when
/// both come from the same seed.
std::uint64_t DataSeed(std::uint64_t seed, std::uint64_t index);

}  // namespace quellon
