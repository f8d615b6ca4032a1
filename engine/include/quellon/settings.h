/// \file
/// What an analysis computes: the percentile points, the SOAs, and the tests beyond the
/// percentile test, each with its own settings (a test runs when its settings are given).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quellon {

struct PermutationSettings {
  int permutations = 10000;  ///< K: at most this many sign vectors
  double low = 0.0;          ///< the points tested: low <= point <= high (probabilities)
  double high = 1.0;
  std::uint64_t seed = 1;
};

/// The vertical test at fixed time points: the points are the quantiles p = low, low + step,
/// ..., high (probabilities, 0 < low <= high < 1) of each subject's pooled RTs.
struct VerticalSettings {
  double low = 0.05;
  double high = 0.30;
  double step = 0.05;
  int permutations = 10000;  ///< sign vectors at most (all 2^n when that is not more)
  std::uint64_t seed = 1;
};

/// The race model test of each participant alone: the largest distance D of the XY CDF above
/// the empirical bound, calibrated by `resamples` bootstrap samples drawn at the bound.
struct SingleSettings {
  int resamples = 9999;
  std::uint64_t seed = 1;
};

/// The maximum-t test of the percentile points on race-model bounds corrected for their
/// small-sample bias, calibrated at the least favourable race model. Each subject's samples are
/// drawn again `resamples` times at the subject's empirical bound (X and Y from their samples,
/// XY from the bound itself) and Bound - XY is estimated on each; their mean, the bias of
/// Bound - XY when XY lies on the bound, is taken off the subject's bound. The largest t of the
/// corrected differences is then compared with its distribution over the resampled studies.
struct CalibratedSettings {
  int resamples = 10000;  ///< resampled studies
  double low = 0.0;       ///< the points tested: low <= point <= high (probabilities)
  double high = 1.0;
  std::uint64_t seed = 1;
};

/// The calibrated test as every shell offers it beside the permutation test: as many resampled
/// studies as its sign vectors, over its range of points, from its seed.
inline CalibratedSettings CalibratedLike(const PermutationSettings& p) {
  return CalibratedSettings{p.permutations, p.low, p.high, p.seed};
}

/// The area between the XY CDF and the bound per subject, and its test across subjects.
struct AreaSettings {
  int permutations = 10000;  ///< sign vectors at most (all 2^n when that is not more)
  std::uint64_t seed = 1;
};

/// The vertical test's probabilities low, low + step, ..., high (within a rounding tolerance
/// of high); one more than MaxVerticalPoints at most, so that settings asking for more can be
/// told apart.
std::vector<double> VerticalPoints(const VerticalSettings& settings);

struct Settings {
  int percentiles = 10;  ///< the points (i + 0.5) / percentiles, i = 0 .. percentiles - 1
  double soaX = 0.0;     ///< ms; X and Y are shifted by their SOAs for the bound
  double soaY = 0.0;
  bool grice = false;      ///< also test the race model's lower (Grice) bound
  bool capacity = false;   ///< also run the capacity test (UCIP)
  bool andDesign = false;  ///< the capacity test of an AND task (both targets must be detected)
  std::optional<PermutationSettings> permutation;  ///< the permutation test of the largest t
  std::optional<VerticalSettings> vertical;        ///< the vertical test with defective CDFs
  std::optional<SingleSettings> single;            ///< each participant's own test
  std::optional<AreaSettings> area;                ///< the violation area and its group test
  std::optional<CalibratedSettings> calibrated;    ///< the maximum-t test on corrected bounds
  /// RTs below 0 ms are refused unless allowed. The program's data lines have always been
  /// analysed with them: the CDF is tabulated from 0 ms on, so such an RT only counts as
  /// below every time of the table.
  bool allowNegativeRts = false;
  /// Threads one analysis's resampling may use (the calibrated test's), its results the same
  /// on any number: 0, the processor's cores. Many studies run on one each, as they share the
  /// cores among the studies.
  int threads = 0;
  /// Progress of a long computation (done of total steps); returning false cancels it.
  std::function<bool(long long done, long long total)> progress;
  /// The decimal separator of the numbers in the analysis's messages (the user's regional
  /// one in the program). The report's numbers take theirs from ReportOptions.
  std::string decimalSeparator = ".";
};

}  // namespace quellon
