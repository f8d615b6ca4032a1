// The benchmarks' seeded generator: self-contained (SplitMix64, Box-Muller), so a seed gives
// the same numbers on every platform.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform on (0, 1).
  double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0; }
  double Normal() {
    return std::sqrt(-2.0 * std::log(Uniform())) * std::cos(2.0 * std::numbers::pi * Uniform());
  }
  double ExGaussian(double mu, double sigma, double tau) {
    return mu + sigma * Normal() - tau * std::log(Uniform());
  }

 private:
  std::uint64_t state_;
};
