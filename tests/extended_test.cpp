// The analysis's extended arithmetic done in a wider type (as the WebAssembly build does it
// in IEEE quad) against the x87 long double of this machine: run here in __float128, every
// sum, difference, product, quotient and square root must be the x87 result bit for bit; the
// arctangent and erfc may differ where the C library's x87 routine is off by a few of its own
// last bits, which may move a double rounding only rarely, and then by one unit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/extended.h"

#if defined(__SIZEOF_FLOAT128__) && defined(__x86_64__) && defined(QUELLON_HAVE_QUADMATH)
#include <quadmath.h>

namespace quellon {
namespace {

struct QuadMath {
  static constexpr int Digits = 113;
  static __float128 Sqrt(__float128 v) { return sqrtq(v); }
  static __float128 Atan(__float128 v) { return atanq(v); }
  static __float128 Pi() { return 4 * atanq(1); }
};
using Wide = X87Arithmetic<__float128, QuadMath>;

bool Same(Wide w, long double x) {
  return static_cast<long double>(static_cast<__float128>(w)) == x;
}

TEST(ExtendedArithmetic, BasicOperationsAreTheX87Ones) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> rt(150, 2500);
  std::uniform_int_distribution<int> count(1, 500);
  int checked = 0;
  // Chains as the analysis makes them: sums of differences and their squares, means,
  // quotients, roots, mixed with doubles and integers, and values on exact halves.
  for (int run = 0; run < 2000; ++run) {
    Wide w = 0;
    long double x = 0;
    for (int step = 0; step < 50; ++step) {
      const double a = run % 5 == 0 ? std::round(rt(rng)) + 0.5 : rt(rng);
      const int n = count(rng);
      switch (step % 6) {
        case 0:
          w += a;
          x += a;
          break;
        case 1:
          w -= static_cast<Wide>(a) * a;
          x -= static_cast<long double>(a) * a;
          break;
        case 2:
          w = w / n;
          x = x / n;
          break;
        case 3:
          w = Sqrt(Fabs(w)) * 3.0L;
          x = std::sqrt(std::fabs(x)) * 3.0L;
          break;
        case 4:
          w = (w + a) / (static_cast<Wide>(a) - 0.25L);
          x = (x + a) / (static_cast<long double>(a) - 0.25L);
          break;
        default:
          w *= static_cast<Wide>(n) / 7;
          x *= static_cast<long double>(n) / 7;
          break;
      }
      ASSERT_TRUE(Same(w, x)) << "run " << run << ", step " << step;
      ASSERT_EQ(static_cast<double>(w), static_cast<double>(x));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 100000);
}

TEST(ExtendedArithmetic, ConstantsAndLiterals) {
  EXPECT_TRUE(Same(Wide::Pi(), std::numbers::pi_v<long double>));
  EXPECT_TRUE(Same(Wide(1e-21L), 1e-21L));
  EXPECT_TRUE(Same(Sqrt(Wide(2)), std::sqrt(2.0L)));
  EXPECT_TRUE(Same(Wide(1) / 3, 1.0L / 3));
  EXPECT_TRUE(Same(Wide(0.1L), 0.1L));
}

TEST(ExtendedArithmetic, ArctangentAndErfcRoundToTheSameDoubles) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> wide(0, 12);
  const int n = 20000;
  int atanDiffer = 0, pDiffer = 0;
  for (int i = 0; i < n; ++i) {
    const double z = i < 1200 ? i * 0.01 : wide(rng);
    const double a = static_cast<double>(Atan(Wide(z)));
    const double ax = static_cast<double>(std::atan(static_cast<long double>(z)));
    if (a != ax) ++atanDiffer;
    // The capacity test's two-sided p of a normal z.
    const double p = static_cast<double>(Erfc(Fabs(Wide(z)) / Sqrt(Wide(2))));
    const double px =
        static_cast<double>(std::erfc(std::fabs(static_cast<long double>(z)) / std::sqrt(2.0L)));
    if (p != px) {
      ++pDiffer;
      EXPECT_EQ(std::fabs(p - px), std::fabs(std::nextafter(px, p) - px)) << "z = " << z;
    }
  }
  EXPECT_LE(atanDiffer, n / 1000);
  EXPECT_LE(pDiffer, n / 1000);
  std::printf("of %d: %d arctangents, %d p values differ in the last bit\n", n, atanDiffer,
              pDiffer);
}

TEST(ExtendedArithmetic, ErfcAtTheEnds) {
  EXPECT_EQ(static_cast<double>(Erfc(Wide(0))), 1.0);
  EXPECT_EQ(static_cast<double>(Erfc(Wide(40))), 0.0);
  EXPECT_NEAR(static_cast<double>(Erfc(Wide(1.959963984540054) / Sqrt(Wide(2)))), 0.05, 1e-15);
}

}  // namespace
}  // namespace quellon

#endif
