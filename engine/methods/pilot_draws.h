// Drawing a simulated subject's trials from a pilot subject: from the CDF the analysis
// estimates from each of its samples, or from the race-model bound of two of them.
#pragma once

#include <vector>

namespace quellon {

// A CDF that is linear between its knots and may jump at them; the smallest t at which it
// reaches a probability.
class PiecewiseCdf {
 public:
  // The analysis's estimate of a sample's CDF: 0 below the smallest value, at each distinct
  // value the midpoint value (C[k-1] + f[k]/2) / N of its counts, linear between neighbouring
  // distinct values, 1 above the largest. The sample must not be empty.
  static PiecewiseCdf OfSample(std::vector<double> values);
  // G_X(t - sX) + G_Y(t - sY): the race-model bound (capped at 1 where it is read, which no
  // probability below 1 needs).
  static PiecewiseCdf Sum(const PiecewiseCdf& x, double sX, const PiecewiseCdf& y, double sY);

  // The function at t: its value there, and its limits from the left and the right.
  double At(double t) const;
  // The smallest t with G(t) >= u for 0 < u < 1 (the largest knot where G reaches u only
  // above it).
  double Inverse(double u) const;

 private:
  struct Knot {
    double t, left, value, right;
  };
  // G's limits and value at t: 0 before the first knot, 1 after the last (as a sample's).
  Knot Around(double t) const;
  std::vector<Knot> knots_;
};

}  // namespace quellon
