// The ex-Gaussian's distribution function in its parts, for the quantile searches that need
// its density and how exactly it was computed as well as its value.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "quellon/simulation.h"

namespace quellon {

inline double NormalCdf(double z) {
  return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

struct ExGaussianCdfParts {
  double cdf = 0;
  // exp(exponent + logPhi): Phi(z)'s part taken off, and tau times the density.
  double tail = 0;
  double exponent = 0;
  double logPhi = -std::numeric_limits<double>::infinity();
};

// F(t) = Phi(z) - exp(-(t - mu)/tau + sigma^2/(2 tau^2)) * Phi(z - sigma/tau), in logs so
// that neither factor overflows far below mu. ExGaussianCdf is its `cdf`, bit for bit.
inline ExGaussianCdfParts CdfParts(const ExGaussian& d, double t) {
  ExGaussianCdfParts parts;
  const double z = (t - d.mu) / d.sigma;
  const double phi = NormalCdf(z - d.sigma / d.tau);
  parts.exponent = -(t - d.mu) / d.tau + d.sigma * d.sigma / (2 * d.tau * d.tau);
  if (phi > 0) {
    parts.logPhi = std::log(phi);
    parts.tail = std::exp(parts.exponent + parts.logPhi);
  }
  parts.cdf = std::clamp(NormalCdf(z) - parts.tail, 0.0, 1.0);
  return parts;
}

}  // namespace quellon
