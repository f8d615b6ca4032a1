#include "methods/pilot_draws.h"

#include <algorithm>

namespace quellon {

PiecewiseCdf PiecewiseCdf::OfSample(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  PiecewiseCdf g;
  const double n = static_cast<double>(values.size());
  double before = 0;  // values below the current one
  for (std::size_t i = 0; i < values.size();) {
    std::size_t j = i;
    while (j < values.size() && values[j] == values[i]) ++j;
    const double count = static_cast<double>(j - i);
    const double mid = (before + count / 2) / n;
    g.knots_.push_back({values[i], g.knots_.empty() ? 0.0 : mid, mid, mid});
    before += count;
    i = j;
  }
  if (!g.knots_.empty()) g.knots_.back().right = 1.0;
  return g;
}

PiecewiseCdf::Knot PiecewiseCdf::Around(double t) const {
  const auto at = std::lower_bound(knots_.begin(), knots_.end(), t,
                                   [](const Knot& k, double v) { return k.t < v; });
  if (at != knots_.end() && at->t == t) return *at;
  if (at == knots_.begin()) return {t, 0, 0, 0};
  if (at == knots_.end()) return {t, 1, 1, 1};
  const Knot& a = *(at - 1);
  const double v = a.right + (at->left - a.right) * (t - a.t) / (at->t - a.t);
  return {t, v, v, v};
}

PiecewiseCdf PiecewiseCdf::Sum(const PiecewiseCdf& x, double sX, const PiecewiseCdf& y, double sY) {
  // The knots of both, shifted, in order; at each the two functions' limits and values add.
  PiecewiseCdf sum;
  std::size_t i = 0, j = 0;
  while (i < x.knots_.size() || j < y.knots_.size()) {
    const double tx = i < x.knots_.size() ? x.knots_[i].t + sX : 0;
    const double ty = j < y.knots_.size() ? y.knots_[j].t + sY : 0;
    const bool fromX = j == y.knots_.size() || (i < x.knots_.size() && tx <= ty);
    const bool fromY = i == x.knots_.size() || (j < y.knots_.size() && ty <= tx);
    const double t = fromX ? tx : ty;
    const Knot a = fromX ? x.knots_[i] : x.Around(t - sX);
    const Knot b = fromY ? y.knots_[j] : y.Around(t - sY);
    sum.knots_.push_back({t, a.left + b.left, a.value + b.value, a.right + b.right});
    i += fromX;
    j += fromY;
  }
  return sum;
}

double PiecewiseCdf::At(double t) const {
  return Around(t).value;
}

double PiecewiseCdf::Inverse(double u) const {
  // The first knot whose right limit reaches u; u is reached before it where its left limit
  // does already (on the line from the knot before), otherwise at it.
  auto at = std::lower_bound(knots_.begin(), knots_.end(), u,
                             [](const Knot& k, double v) { return k.right < v; });
  if (at == knots_.end()) return knots_.back().t;
  if (at == knots_.begin() || at->left < u) return at->t;
  const Knot& a = *(at - 1);
  return a.t + (u - a.right) / (at->left - a.right) * (at->t - a.t);
}

}  // namespace quellon
