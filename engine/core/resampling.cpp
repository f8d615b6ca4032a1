#include "core/resampling.h"

#include <algorithm>

#include "methods/permutation.h"

namespace quellon {

std::uint64_t Below(std::uint64_t& state, std::uint64_t n) {
  return ((SplitMix64(state) >> 32) * n) >> 32;
}

EmpiricalBound::EmpiricalBound(const std::vector<double>& x, const std::vector<double>& y)
    : nn_(static_cast<std::uint64_t>(x.size()) * y.size()) {
  const std::size_t nX = x.size(), nY = y.size();
  std::size_t i = 0, j = 0;
  while (i < nX || j < nY) {
    const double u = j == nY || (i < nX && x[i] <= y[j]) ? x[i] : y[j];
    while (i < nX && x[i] <= u) ++i;
    while (j < nY && y[j] <= u) ++j;
    support_.push_back(u);
    w_.push_back(std::min<std::uint64_t>(nn_, nY * i + nX * j));
  }
  // W reaches nn at the last value, so every r < nn finds one. Buckets of r by its high
  // bits, about two per value of the support.
  if (nn_ == 0) return;
  const std::uint64_t buckets = 2 * static_cast<std::uint64_t>(support_.size());
  while (((nn_ - 1) >> shift_) >= buckets) ++shift_;
  guide_.resize(static_cast<std::size_t>(((nn_ - 1) >> shift_) + 1));
  for (std::size_t b = 0; b < guide_.size(); ++b) {
    const std::uint64_t first = static_cast<std::uint64_t>(b) << shift_;
    guide_[b] =
        static_cast<std::size_t>(std::upper_bound(w_.begin(), w_.end(), first) - w_.begin());
  }
}

}  // namespace quellon
