/// \file
/// Studies drawn from a known model, for simulation studies of the tests' error rates and
/// power: every subject's single-target RTs ex-Gaussian, the redundant-targets RTs from a
/// race of the two channels; or all three conditions from a diffusion superposition model
/// (coactivation). The generator is self-contained (SplitMix64, Box-Muller), so a seed gives
/// the same study on every platform.
#pragma once

#include <cstdint>
#include <optional>

#include "quellon/messages.h"
#include "quellon/study.h"

namespace quellon {

struct ExGaussian {
  double mu = 400.0;  ///< ms, of the normal part
  double sigma = 40.0;
  double tau = 80.0;  ///< ms, the exponential part's mean
};

enum class RaceModel {
  /// XY = min(X, Y) of independent channels: a race that does not violate the bound.
  Independent,
  /// XY = min(F_X^-1(U), F_Y^-1(1 - U)): the fastest race there is, XY's distribution the
  /// bound itself (the least favourable null of the tests).
  Bound,
  /// XY = min(F_X^-1(U), F_Y^-1(U)): channels perfectly correlated, the slowest race there is,
  /// XY's distribution the Grice bound max(F_X, F_Y) (the Grice test's least favourable null).
  GriceBound,
  /// Not a race: Schwarz's diffusion superposition (coactivation). X, Y and XY all come from
  /// `superposition`, the ex-Gaussian channels are not used.
  Superposition,
};

/// Each target drives a Wiener process from 0 toward `barrier` with a drift (per ms) and a
/// diffusion coefficient sigma (per square root of ms); with both targets the two processes
/// add, so drifts and variances sum. An RT is the first passage time plus a normal residual
/// (each subject's residual mean drawn from N(residual, subjectSd)).
struct Superposition {
  double barrier = 50.0;
  double driftX = 0.5, driftY = 0.45;
  double sigmaX = 3.0, sigmaY = 3.0;
  double residual = 350.0, residualSd = 50.0;  ///< ms
};

struct SimulationSettings {
  int subjects = 20;
  int trials = 100;  ///< per condition
  /// The channels; each subject's mu is drawn from N(mu, subjectSd).
  ExGaussian x{380.0, 35.0, 90.0};
  ExGaussian y{390.0, 30.0, 80.0};
  double subjectSd = 40.0;
  RaceModel model = RaceModel::Bound;
  Superposition superposition;  ///< the model's parameters with RaceModel::Superposition
  double shift = 0.0;     ///< ms taken off every XY time: a violation of this size (< 0: slower)
  bool roundToMs = true;  ///< RTs rounded to whole ms, as most experiments record them
};

/// Why the settings make no study (no subjects or trials, a sigma or tau not above 0, a
/// superposition without a positive barrier, drifts and sigmas); nothing when they make one.
std::optional<Error> SimulationRefusal(const SimulationSettings& settings);

/// The study of this seed, or the refusal of its settings.
Outcome<Study> SimulateStudy(const SimulationSettings& settings, std::uint64_t seed);

/// The ex-Gaussian's distribution function and its inverse (for the bound's coupling).
double ExGaussianCdf(const ExGaussian& d, double t);
double ExGaussianQuantile(const ExGaussian& d, double p);

}  // namespace quellon
