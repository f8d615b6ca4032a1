// The ex-Gaussian quantiles of the bound models, exactly as ExGaussianQuantile's bisection
// gives them, at a fraction of its cost.
//
// The bisection's result depends only on where its comparisons F(mid) < p come out. Away
// from the quantile they are certain: F is monotone and computed to within a known error, so
// one evaluation of F and its density near the quantile shows beyond which points every
// comparison is decided. A replay of the bisection evaluates F only at the mids between.
// Where only the RT rounded to whole milliseconds is needed, the certified interval alone
// mostly decides it. A table of the quantiles of mu = 0 (by the logit of p) gives the point
// to evaluate at, and wider intervals with no evaluation at all: the distribution of mu is
// that of mu = 0 shifted, to the bit.
#pragma once

#include <optional>
#include <vector>

#include "quellon/simulation.h"

namespace quellon {

struct ExGaussianCdfParts;

// Where the bisection's result for (d, p) lies.
struct QuantileInterval {
  double low = 0, high = 0;
};

class ExGaussianQuantiles {
 public:
  // The table for ex-Gaussians of this sigma and tau (any mu).
  ExGaussianQuantiles(double sigma, double tau);

  // Where p lies in the table: its node (-1 beyond the table) and logit.
  struct Place {
    int node;
    double logit;
  };
  Place Locate(double p) const;
  // With the logit known near enough (that of 1 - p is minus p's): it only places the start.
  Place Locate(double p, double logit) const;

  // ExGaussianQuantile(d, p), bit for bit; d's sigma and tau must be the table's.
  double Quantile(const ExGaussian& d, double p) const { return Quantile(d, p, Locate(p)); }
  double Quantile(const ExGaussian& d, double p, const Place& place) const;
  // Where ExGaussianQuantile(d, p) lies: from the table alone (`evaluate` false), or from one
  // evaluation of F near the quantile; nothing where neither certifies it.
  std::optional<QuantileInterval> Interval(const ExGaussian& d, double p, const Place& place,
                                           bool evaluate) const;

 private:
  // For p: F(t) < p for every t below `below`, F(t) >= p for every t above `above`.
  struct Certain {
    double below, above;
  };
  // From F and its density at t.
  std::optional<Certain> Around(const ExGaussian& d, double p, double t,
                                const ExGaussianCdfParts& parts) const;
  // From the table's nodes around p (no evaluation), or one evaluation at the table's
  // estimate of the quantile.
  std::optional<Certain> FromTable(const ExGaussian& d, const Place& place) const;
  std::optional<Certain> FromEvaluation(const ExGaussian& d, double p, const Place& place) const;
  double Start(double mu, const Place& place) const;

  double sigma_, tau_;
  double error_;  // what the computed F may differ from the true one, anywhere
  bool usable_;   // the shape the certificates hold for
  struct Node {
    double p, q, slope;  // slope: dq / d logit(p)
    bool certain;
    double below, above;
  };
  std::vector<Node> nodes_;
};

}  // namespace quellon
