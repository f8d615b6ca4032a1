// Drawing resamples at a subject's empirical race-model bound: the single-participant test
// and the calibrated test draw X and Y from their samples and XY from the bound itself.
#pragma once

#include <cstdint>
#include <vector>

namespace quellon {

// An index 0 .. n - 1 from the top 32 bits of the stream's next output (n < 2^32).
std::uint64_t Below(std::uint64_t& state, std::uint64_t n);

// The empirical bound B(t) = min(1, F_X'(t) + F_Y'(t)) of sorted samples X' and Y' (nX nY
// below 2^32), as a distribution to draw from: its support is the distinct values of
// X' u Y', and W(u) = min(nn, nY cX(u) + nX cY(u)) with nn = nX nY counts it in exact integers.
class EmpiricalBound {
 public:
  EmpiricalBound(const std::vector<double>& x, const std::vector<double>& y);
  // A draw: r = below(nn), then the smallest u of the support with W(u) > r.
  double Draw(std::uint64_t& state) const { return support_[Index(state)]; }
  std::size_t Index(std::uint64_t& state) const {
    const std::uint64_t r = Below(state, nn_);
    // The guide holds where the search ends for the first r of r's bucket; a step or two on.
    std::size_t k = guide_[static_cast<std::size_t>(r >> shift_)];
    while (w_[k] <= r) ++k;
    return k;
  }
  const std::vector<double>& Support() const { return support_; }

 private:
  std::uint64_t nn_;
  std::vector<double> support_;
  std::vector<std::uint64_t> w_;
  int shift_ = 0;
  std::vector<std::size_t> guide_;
};

}  // namespace quellon
