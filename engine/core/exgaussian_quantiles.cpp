#include "core/exgaussian_quantiles.h"

#include <algorithm>
#include <cmath>

#include "core/exgaussian.h"

namespace quellon {
namespace {

// The table's nodes: logits of p from -30 to 30 (p from 1e-13 to 1 - 1e-13) a fiftieth apart.
// Beyond, and wherever a certificate fails (the far tails), the plain bisection runs.
constexpr double LogitRange = 30;
constexpr double Step = 0.02;
constexpr int NodeCount = 3001;

double Logit(double p) {
  return std::log(p / (1 - p));
}

// The bisection's interval [mu - 40 sigma, mu + 40 sigma + 60 tau], as ExGaussianQuantile has it.
struct Bracket {
  double low, high;
};
Bracket Bisection(const ExGaussian& d) {
  return {d.mu - 40 * d.sigma, d.mu + 40 * d.sigma + 60 * d.tau};
}

// Slack for the rounding of t - mu and of the certificate's own sums.
double Slack(double a, double b) {
  return 4e-15 * (1 + std::abs(a) + std::abs(b));
}

}  // namespace

ExGaussianQuantiles::ExGaussianQuantiles(double sigma, double tau) : sigma_(sigma), tau_(tau) {
  const double ratio = sigma / tau;
  // F's computed value is within error_ of the true F everywhere for such shapes: Phi's and
  // the tail's rounding, the tail's exponent and log(Phi) of at most (1 + sigma/tau)^2 in
  // size. Beyond sigma/tau = 20, Phi(z - sigma/tau) underflows where the tail still counts.
  error_ = 4e-14 * (1 + ratio) * (1 + ratio);
  usable_ = std::isfinite(sigma) && std::isfinite(tau) && sigma > 0 && tau > 0 && ratio <= 20;
  if (!usable_) return;
  const ExGaussian zero{0, sigma, tau};
  nodes_.resize(NodeCount);
  double q = 0;
  for (int j = 0; j < NodeCount; ++j) {
    Node& node = nodes_[static_cast<std::size_t>(j)];
    const double x = -LogitRange + j * Step;
    node.p = 1 / (1 + std::exp(-x));
    // Newton's method from the last node's quantile and slope; the bisection where it strays.
    q = j == 0 ? ExGaussianQuantile(zero, node.p) : q + nodes_[j - 1].slope * Step;
    ExGaussianCdfParts parts = CdfParts(zero, q);
    for (int k = 0; k < 4; ++k) {
      const double density = parts.tail / tau;
      const double step = (parts.cdf - node.p) / density;
      if (!std::isfinite(step) || std::abs(step) > 10 * (sigma + tau)) {
        q = ExGaussianQuantile(zero, node.p);
        parts = CdfParts(zero, q);
        break;
      }
      q -= step;
      parts = CdfParts(zero, q);
      if (std::abs(step) < 1e-12 * (1 + std::abs(q))) break;
    }
    const double density = parts.tail / tau;
    node.q = q;
    node.slope = density > 0 ? node.p * (1 - node.p) / density : 0;
    const std::optional<Certain> certain = Around(zero, node.p, q, parts);
    node.certain = certain.has_value();
    if (certain) {
      node.below = certain->below;
      node.above = certain->above;
    }
  }
}

std::optional<ExGaussianQuantiles::Certain> ExGaussianQuantiles::Around(
    const ExGaussian& d, double p, double t, const ExGaussianCdfParts& parts) const {
  // With F's error e and its density f at t: F(s) < p for s below t by more than
  // (F(t) - p + 2e) / (f / 2), F(s) >= p for s above t by more than (p - F(t) + 2e) / (f / 2),
  // while the true density stays above f / 2 there (its log's slope is at most
  // 1/tau + (|z'| + 2)/sigma, with z' = z - sigma/tau).
  const double density = parts.tail / d.tau;
  if (!(density > 0) || !std::isfinite(density) ||
      !((std::abs(parts.exponent) + std::abs(parts.logPhi)) * 1e-15 < 0.01))
    return std::nullopt;
  const double r = parts.cdf - p;
  const double slack = Slack(t, 0);
  const double below = r + 2 * error_ > 0 ? (r + 2 * error_) / (0.5 * density) * (1 + 1e-6) : 0;
  const double above = 2 * error_ - r > 0 ? (2 * error_ - r) / (0.5 * density) * (1 + 1e-6) : 0;
  const double reach = std::max(below, above) + slack;
  const double zPrime = std::abs((t - d.mu) / d.sigma - d.sigma / d.tau) + reach / d.sigma;
  if (!(reach * (1 / d.tau + (zPrime + 2) / d.sigma) <= 0.1)) return std::nullopt;
  return Certain{t - below - slack, t + above + slack};
}

ExGaussianQuantiles::Place ExGaussianQuantiles::Locate(double p) const {
  return Locate(p, usable_ ? Logit(p) : 0);
}

ExGaussianQuantiles::Place ExGaussianQuantiles::Locate(double p, double logit) const {
  // The node j with p_j <= p <= p_j+1, by the nodes' own p.
  if (!usable_ || !(p >= nodes_.front().p) || !(p <= nodes_.back().p)) return {-1, logit};
  int j = std::isfinite(logit) ? static_cast<int>(std::floor((logit + LogitRange) / Step)) : 0;
  j = std::clamp(j, 0, NodeCount - 2);
  while (j > 0 && p < nodes_[static_cast<std::size_t>(j)].p) --j;
  while (j < NodeCount - 2 && p > nodes_[static_cast<std::size_t>(j) + 1].p) ++j;
  return {j, logit};
}

std::optional<ExGaussianQuantiles::Certain> ExGaussianQuantiles::FromTable(
    const ExGaussian& d, const Place& place) const {
  if (place.node < 0) return std::nullopt;
  const Node& a = nodes_[static_cast<std::size_t>(place.node)];
  const Node& b = nodes_[static_cast<std::size_t>(place.node) + 1];
  if (!a.certain || !b.certain) return std::nullopt;
  // p_j <= p <= p_j+1, and F of mu at t is F of 0 at t - mu as computed: below the lower
  // node's certain point nothing reaches p_j, above the upper one's everything reaches p_j+1.
  return Certain{d.mu + a.below - Slack(d.mu, a.below), d.mu + b.above + Slack(d.mu, b.above)};
}

double ExGaussianQuantiles::Start(double mu, const Place& place) const {
  const Node& a = nodes_[static_cast<std::size_t>(place.node)];
  const Node& b = nodes_[static_cast<std::size_t>(place.node) + 1];
  // Cubic Hermite between the nodes, in the logit of p.
  const double u = std::clamp((place.logit - (-LogitRange + place.node * Step)) / Step, 0.0, 1.0);
  const double u2 = u * u, u3 = u2 * u;
  return mu + (2 * u3 - 3 * u2 + 1) * a.q + (u3 - 2 * u2 + u) * Step * a.slope +
         (3 * u2 - 2 * u3) * b.q + (u3 - u2) * Step * b.slope;
}

std::optional<ExGaussianQuantiles::Certain> ExGaussianQuantiles::FromEvaluation(
    const ExGaussian& d, double p, const Place& place) const {
  if (place.node < 0) return std::nullopt;
  const double t = Start(d.mu, place);
  if (!std::isfinite(t)) return std::nullopt;
  return Around(d, p, t, CdfParts(d, t));
}

std::optional<QuantileInterval> ExGaussianQuantiles::Interval(const ExGaussian& d, double p,
                                                              const Place& place,
                                                              bool evaluate) const {
  const std::optional<Certain> c = evaluate ? FromEvaluation(d, p, place) : FromTable(d, place);
  if (!c) return std::nullopt;
  // Every low the bisection keeps lies at or below `above`, every high at or above `below`,
  // and it ends with high - low at most 1e-9 (1 + |high|).
  const Bracket s = Bisection(d);
  if (!(s.low <= c->above && s.high >= c->below)) return std::nullopt;
  const double width = 1.01e-9 * (2 + std::max(std::abs(s.low), std::abs(s.high)));
  return QuantileInterval{c->below - width, c->above + width};
}

double ExGaussianQuantiles::Quantile(const ExGaussian& d, double p, const Place& place) const {
  std::optional<Certain> c = FromEvaluation(d, p, place);
  if (!c) c = FromTable(d, place);
  const Bracket s = Bisection(d);
  if (!c || !(s.low <= c->above && s.high >= c->below)) return ExGaussianQuantile(d, p);
  // ExGaussianQuantile's bisection, its comparisons evaluated only where not certain.
  double low = s.low, high = s.high;
  for (int k = 0; k < 200 && high - low > 1e-9 * (1 + std::abs(high)); ++k) {
    const double mid = 0.5 * (low + high);
    const bool less = mid < c->below ? true : mid > c->above ? false : ExGaussianCdf(d, mid) < p;
    (less ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

}  // namespace quellon
