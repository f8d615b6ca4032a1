// The capacity test of Houpt and Townsend (the UCIP test, OR design) and the capacity
// coefficient C(t) = H_Z(t) / (H_X(t) + H_Y(t)), from each subject's RT samples, with X and
// Y shifted by their SOAs as the bound's table shift rounds them.
#pragma once

#include <cstddef>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

struct AnalysisWork;

// The most points of one subject's C(t) curve that are kept for its figure.
inline constexpr std::size_t MaxCurvePoints = 256;

// The UCIP test for three samples sorted ascending (X and Y already shifted). For every
// value v of any sample, n_A(v) counts the values >= v of sample A and
// W(v) = n_Z (n_X + n_Y) / (n_Z + n_X + n_Y); each value of each sample (tied values each
// once) adds W / n_A of its own sample to the numerator (+ for Z, - for X and Y) and its
// square to the variance. z = numerator / sqrt(variance); 0 (p = 1) without variance.
CapacityStatistic UcipTest(const std::vector<double>& z, const std::vector<double>& x,
                           const std::vector<double>& y);

// C(t) at each distinct value t of the three sorted samples where H_X(t) + H_Y(t) > 0 and
// C(t) > 0, with the Nelson-Aalen estimates H(t) = sum over values v <= t of 1 / n(v);
// with more such values than `maxPoints`, every k-th of them (k the smallest that keeps at
// most about maxPoints) and always the last.
std::vector<CapacityPoint> CapacityCoefficient(const std::vector<double>& z,
                                               const std::vector<double>& x,
                                               const std::vector<double>& y,
                                               std::size_t maxPoints = MaxCurvePoints);

// The same for the AND design: the UCIP-AND test and C_AND(t) = (K_X + K_Y) / K_XY from the
// cumulative reverse hazards (see capacity.cpp), where C_AND is defined and positive.
CapacityStatistic UcipAndTest(const std::vector<double>& z, const std::vector<double>& x,
                              const std::vector<double>& y);
std::vector<CapacityPoint> AndCapacityCoefficient(const std::vector<double>& z,
                                                  const std::vector<double>& x,
                                                  const std::vector<double>& y,
                                                  std::size_t maxPoints = MaxCurvePoints);

// The two-sided p of a standard normal z.
double TwoSidedNormalP(double z);

// The test and curve of subject s from the run's DistX, DistY and DistXY, just tabulated.
void ComputeSubjectCapacity(AnalysisWork& state, int s);

// Stouffer's z of the subjects' z values: their sum over the square root of their number.
CapacityStatistic StoufferZ(const std::vector<CapacitySubject>& subjects);

}  // namespace quellon
