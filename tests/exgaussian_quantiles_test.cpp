// The fast quantiles of the bound models equal the bisection's, bit for bit, and the
// intervals that stand in for them hold it: over shapes from narrow to wide, mu far from 0,
// p at random, at the table's nodes and beside them, and in the far tails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/exgaussian_quantiles.h"
#include "methods/permutation.h"

namespace quellon {
namespace {

TEST(ExGaussianQuantilesTest, EqualTheBisectionAndTheIntervalsHoldIt) {
  struct Shape {
    double sigma, tau;
  };
  const std::vector<Shape> shapes = {{35, 90},     {30, 80},    {100, 1},  {1, 200},   {5, 3},
                                     {3000, 5000}, {100, 9000}, {200, 10}, {0.5, 0.01}};
  std::uint64_t state = 99;
  auto uniform = [&] {
    return (static_cast<double>(SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << "sigma " << shape.sigma << ", tau " << shape.tau);
    const ExGaussianQuantiles quantiles(shape.sigma, shape.tau);
    std::vector<double> ps;
    for (int k = 0; k < 20000; ++k) ps.push_back(uniform());
    for (const double p : {0x1p-54, 1e-13, 1e-12, 0.5, 1 - 1e-13, 1 - 0x1p-53, 1 - 0x1p-54}) {
      ps.push_back(p);
      ps.push_back(std::nextafter(p, 0.0));
      ps.push_back(std::nextafter(p, 1.0));
    }
    // The table's nodes (logits a fiftieth apart) and their neighbours.
    for (double x = -30; x <= 30; x += 0.02 * 37) {
      const double p = 1 / (1 + std::exp(-x));
      for (const double q : {p, std::nextafter(p, 0.0), std::nextafter(p, 1.0)}) ps.push_back(q);
    }
    int evaluated = 0, tabled = 0, narrow = 0, random = 0;
    for (std::size_t k = 0; k < ps.size(); ++k) {
      const double p = ps[k];
      if (!(p > 0 && p < 1)) continue;
      const ExGaussian d{-300 + 20300 * uniform(), shape.sigma, shape.tau};
      const double exact = ExGaussianQuantile(d, p);
      ASSERT_EQ(quantiles.Quantile(d, p), exact) << "p " << p << ", mu " << d.mu;
      const bool isRandom = k < 20000;
      random += isRandom;
      if (const auto table = quantiles.Interval(d, p, quantiles.Locate(p), false)) {
        ASSERT_LE(table->low, exact) << p;
        ASSERT_GE(table->high, exact) << p;
        tabled += isRandom;
      }
      if (const auto near = quantiles.Interval(d, p, quantiles.Locate(p), true)) {
        ASSERT_LE(near->low, exact) << p;
        ASSERT_GE(near->high, exact) << p;
        evaluated += isRandom;
        // Little wider than where the bisection itself ends.
        const double ends = 1e-9 * (2 + std::abs(d.mu) + 40 * d.sigma + 60 * d.tau);
        narrow += isRandom && near->high - near->low < 3 * ends + 1e-6 * (d.sigma + d.tau);
      }
    }
    if (shape.sigma / shape.tau <= 20) {
      // The shapes the certificates hold for take the quick routes nearly always.
      EXPECT_GE(tabled, random * 0.999);
      EXPECT_GE(evaluated, random * 0.999);
      EXPECT_GE(narrow, random * 0.99);
    } else {
      EXPECT_EQ(evaluated, 0);
    }
  }
}

}  // namespace
}  // namespace quellon
