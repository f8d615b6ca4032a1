#include "quellon/simulation.h"

#include "core/errors.h"
#include "core/exgaussian.h"
#include "core/simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "methods/permutation.h"

namespace quellon {
namespace {

// Uniform and normal draws from the SplitMix64 stream the sign-flip tests use.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  // Uniform on (0, 1), never 0 or 1.
  double Uniform() {
    return (static_cast<double>(SplitMix64(state_) >> 11) + 0.5) / 9007199254740992.0;
  }
  double Normal() {
    const double r = std::sqrt(-2.0 * std::log(Uniform()));
    return r * std::cos(2.0 * std::numbers::pi * Uniform());
  }

 private:
  std::uint64_t state_;
};

void Check(const ExGaussian& d, const char* name) {
  if (!(d.sigma > 0) || !(d.tau > 0) || !std::isfinite(d.mu) || !std::isfinite(d.sigma) ||
      !std::isfinite(d.tau))
    throw NamedOptionError(std::string("The ex-Gaussian of ") + name +
                           " needs a finite mu and a sigma and tau above 0.");
}

void Check(const Superposition& d) {
  for (const double v : {d.barrier, d.driftX, d.driftY, d.sigmaX, d.sigmaY})
    if (!(v > 0) || !std::isfinite(v))
      throw NamedOptionError("The superposition model needs a barrier, drifts and sigmas above 0.");
  if (!std::isfinite(d.residual) || !(d.residualSd >= 0) || !std::isfinite(d.residualSd))
    throw NamedOptionError("The superposition model needs a finite residual and its sd.");
}

// The first passage time of a Wiener process with this drift and sigma to the barrier: an
// inverse Gaussian with mean barrier / drift and shape (barrier / sigma)^2, drawn by the
// transformation method of Michael, Schucany and Haas (1976).
double FirstPassage(Draws& random, double barrier, double drift, double sigma) {
  const double mean = barrier / drift;
  const double shape = (barrier / sigma) * (barrier / sigma);
  const double n = random.Normal();
  const double y = n * n;
  const double x = mean + mean * mean * y / (2 * shape) -
                   mean / (2 * shape) * std::sqrt(4 * mean * shape * y + mean * mean * y * y);
  return random.Uniform() <= mean / (mean + x) ? x : mean * mean / x;
}

}  // namespace

double ExGaussianCdf(const ExGaussian& d, double t) {
  return CdfParts(d, t).cdf;
}

double ExGaussianQuantile(const ExGaussian& d, double p) {
  // Bisection between bounds that hold the quantile: the CDF rises strictly.
  double low = d.mu - 40 * d.sigma, high = d.mu + 40 * d.sigma + 60 * d.tau;
  for (int k = 0; k < 200 && high - low > 1e-9 * (1 + std::abs(high)); ++k) {
    const double mid = 0.5 * (low + high);
    (ExGaussianCdf(d, mid) < p ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

std::optional<Error> SimulationRefusal(const SimulationSettings& settings) {
  return CaughtError([&] {
    if (settings.subjects < 1 || settings.trials < 1)
      throw NamedOptionError("A simulated study needs at least one subject and one trial.");
    Check(settings.x, "X");
    Check(settings.y, "Y");
    if (settings.model == RaceModel::Superposition) Check(settings.superposition);
    if (!(settings.subjectSd >= 0) || !std::isfinite(settings.shift))
      throw NamedOptionError("The subjects' sd must be 0 or more, the shift finite.");
  });
}

Outcome<Study> SimulateStudy(const SimulationSettings& settings, std::uint64_t seed) {
  if (std::optional<Error> refusal = SimulationRefusal(settings)) return *refusal;
  return SimulateValidStudy(settings, seed);
}

Study SimulateValidStudy(const SimulationSettings& settings, std::uint64_t seed) {
  return StudySimulator(settings).Simulate(seed);
}

StudySimulator::StudySimulator(const SimulationSettings& settings) : settings_(settings) {
  if (settings.model == RaceModel::Bound || settings.model == RaceModel::GriceBound) {
    x_.emplace(settings.x.sigma, settings.x.tau);
    y_.emplace(settings.y.sigma, settings.y.tau);
  }
}

double StudySimulator::Rt(double value) const {
  // Within what the analysis tabulates (0 to below 30000 ms).
  value = std::clamp(value, 0.0, 29999.0);
  return settings_.roundToMs ? std::round(value) : value;
}

double StudySimulator::CoupledRt(const ExGaussian& x, const ExGaussian& y, double u,
                                 double v) const {
  // One logarithm places both: the logit of 1 - u is minus u's.
  const ExGaussianQuantiles::Place px = x_->Locate(u);
  const ExGaussianQuantiles::Place py = y_->Locate(v, v == u ? px.logit : -px.logit);
  if (settings_.roundToMs) {
    // Rt is monotone: where it gives the same RT at both ends of intervals that hold the two
    // quantiles, that is the RT. The table's intervals (no evaluation) mostly tell which
    // channel is faster; one evaluation near its quantile mostly tells its RT.
    std::optional<QuantileInterval> a = x_->Interval(x, u, px, false),
                                    b = y_->Interval(y, v, py, false);
    auto decided = [&]() -> std::optional<double> {
      if (!a || !b) return std::nullopt;
      const double low = Rt(std::min(a->low, b->low) - settings_.shift);
      const double high = Rt(std::min(a->high, b->high) - settings_.shift);
      if (low == high) return low;
      return std::nullopt;
    };
    if (const std::optional<double> rt = decided()) return *rt;
    const bool onlyX = a && b && a->high < b->low, onlyY = a && b && b->high < a->low;
    if (!onlyY) a = x_->Interval(x, u, px, true);
    if (!onlyX) b = y_->Interval(y, v, py, true);
    if (const std::optional<double> rt = decided()) return *rt;
  }
  return Rt(std::min(x_->Quantile(x, u, px), y_->Quantile(y, v, py)) - settings_.shift);
}

Study StudySimulator::Simulate(std::uint64_t seed) const {
  const SimulationSettings& settings = settings_;
  Draws random(seed);
  auto rt = [&](double value) { return Rt(value); };
  Study study;
  study.subjects.resize(static_cast<std::size_t>(settings.subjects));
  if (settings.model == RaceModel::Superposition) {
    const Superposition& d = settings.superposition;
    const double sigmaXY = std::sqrt(d.sigmaX * d.sigmaX + d.sigmaY * d.sigmaY);
    for (StudySubject& subject : study.subjects) {
      const double residual = d.residual + settings.subjectSd * random.Normal();
      auto draw = [&](double drift, double sigma) {
        const double passage = FirstPassage(random, d.barrier, drift, sigma);
        return passage + residual + d.residualSd * random.Normal();
      };
      for (int k = 0; k < settings.trials; ++k)
        subject.x.rts.push_back(rt(draw(d.driftX, d.sigmaX)));
      for (int k = 0; k < settings.trials; ++k)
        subject.y.rts.push_back(rt(draw(d.driftY, d.sigmaY)));
      for (int k = 0; k < settings.trials; ++k)
        subject.xy.rts.push_back(rt(draw(d.driftX + d.driftY, sigmaXY) - settings.shift));
    }
    return study;
  }
  for (StudySubject& subject : study.subjects) {
    ExGaussian x = settings.x, y = settings.y;
    x.mu += settings.subjectSd * random.Normal();
    y.mu += settings.subjectSd * random.Normal();
    auto draw = [&](const ExGaussian& d) {
      return d.mu + d.sigma * random.Normal() - d.tau * std::log(random.Uniform());
    };
    for (int k = 0; k < settings.trials; ++k) subject.x.rts.push_back(rt(draw(x)));
    for (int k = 0; k < settings.trials; ++k) subject.y.rts.push_back(rt(draw(y)));
    for (int k = 0; k < settings.trials; ++k) {
      if (settings.model == RaceModel::Independent) {
        const double a = draw(x);
        subject.xy.rts.push_back(rt(std::min(a, draw(y)) - settings.shift));
        continue;
      }
      // The bound couples the channels' quantiles countermonotonically, the Grice bound
      // comonotonically.
      const double u = random.Uniform();
      const double v = settings.model == RaceModel::GriceBound ? u : 1 - u;
      subject.xy.rts.push_back(CoupledRt(x, y, u, v));
    }
  }
  return study;
}

}  // namespace quellon
