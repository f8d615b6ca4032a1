// Simulated studies inside the library: a study of settings already checked.
#pragma once

#include <cstdint>

#include "quellon/simulation.h"

namespace quellon {

// The study of this seed, for settings SimulationRefusal accepted.
Study SimulateValidStudy(const SimulationSettings& settings, std::uint64_t seed);

}  // namespace quellon
