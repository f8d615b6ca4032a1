// Simulated studies inside the library: studies of settings already checked.
#pragma once

#include <cstdint>
#include <optional>

#include "core/exgaussian_quantiles.h"
#include "quellon/simulation.h"

namespace quellon {

// Draws the studies of one settings (accepted by SimulationRefusal), the bound models'
// quantile tables made once for all of them; Simulate may run on several threads at once.
class StudySimulator {
 public:
  explicit StudySimulator(const SimulationSettings& settings);
  Study Simulate(std::uint64_t seed) const;

 private:
  // XY of the coupled channels at u: rt(min(Q_X(u), Q_Y(v)) - shift), v = 1 - u or u.
  double CoupledRt(const ExGaussian& x, const ExGaussian& y, double u, double v) const;
  double Rt(double value) const;

  SimulationSettings settings_;
  std::optional<ExGaussianQuantiles> x_, y_;
};

// The study of this seed, for settings SimulationRefusal accepted.
Study SimulateValidStudy(const SimulationSettings& settings, std::uint64_t seed);

}  // namespace quellon
