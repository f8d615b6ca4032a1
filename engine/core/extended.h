// Extended: the number type the analysis carries its intermediate sums, ratios and square
// roots in before it rounds them to double. On x86-64 that is long double, the x87 format
// with 64 bits of mantissa, every operation rounded to nearest-even. Where long double is
// wider (IEEE quad, as in the WebAssembly build), X87Arithmetic gives the same numbers: each
// operation is done in the wider type and its result rounded to 64 bits of mantissa, which is
// the x87 result unless the wider result, itself rounded, lies exactly halfway between two
// 64-bit numbers (about once in 2^48 operations). So both builds round to the same doubles;
// the test holds the wider route to the x87 one.
#pragma once

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

#include "core/normal_tail.h"

namespace quellon {

// Q: a binary floating type with more than 64 bits of mantissa and the x87 exponent range.
// Math: its bits of mantissa (Math::Digits), its square root and arctangent (Math::Sqrt,
// Math::Atan, correctly rounded or nearly) and pi (Math::Pi).
template <typename Q, typename Math>
class X87Arithmetic {
 public:
  static constexpr int Digits = Math::Digits;

  X87Arithmetic() = default;
  // Integers of up to 64 bits, floats and doubles are exact; a wider value is rounded.
  template <typename A>
  requires std::is_arithmetic_v<A> X87Arithmetic(A v) : v_(static_cast<Q>(v)) {
    if constexpr (sizeof(A) > 8 || std::is_same_v<A, long double>) v_ = Round(v_);
  }
  X87Arithmetic(Q v) : v_(Round(v)) {}

  explicit operator double() const { return static_cast<double>(v_); }
  explicit operator Q() const { return v_; }

  friend X87Arithmetic operator+(X87Arithmetic a, X87Arithmetic b) { return Of(a.v_ + b.v_); }
  friend X87Arithmetic operator-(X87Arithmetic a, X87Arithmetic b) { return Of(a.v_ - b.v_); }
  friend X87Arithmetic operator*(X87Arithmetic a, X87Arithmetic b) { return Of(a.v_ * b.v_); }
  friend X87Arithmetic operator/(X87Arithmetic a, X87Arithmetic b) { return Of(a.v_ / b.v_); }
  friend X87Arithmetic operator-(X87Arithmetic a) { return Raw(-a.v_); }
  X87Arithmetic& operator+=(X87Arithmetic b) { return *this = *this + b; }
  X87Arithmetic& operator-=(X87Arithmetic b) { return *this = *this - b; }
  X87Arithmetic& operator*=(X87Arithmetic b) { return *this = *this * b; }
  X87Arithmetic& operator/=(X87Arithmetic b) { return *this = *this / b; }
  friend bool operator==(X87Arithmetic a, X87Arithmetic b) { return a.v_ == b.v_; }
  friend bool operator<(X87Arithmetic a, X87Arithmetic b) { return a.v_ < b.v_; }
  friend bool operator>(X87Arithmetic a, X87Arithmetic b) { return a.v_ > b.v_; }
  friend bool operator<=(X87Arithmetic a, X87Arithmetic b) { return a.v_ <= b.v_; }
  friend bool operator>=(X87Arithmetic a, X87Arithmetic b) { return a.v_ >= b.v_; }

  friend X87Arithmetic Sqrt(X87Arithmetic a) { return Of(Math::Sqrt(a.v_)); }
  friend X87Arithmetic Atan(X87Arithmetic a) { return Of(Math::Atan(a.v_)); }
  friend X87Arithmetic Fabs(X87Arithmetic a) { return Raw(a.v_ < 0 ? -a.v_ : a.v_); }
  // erfc to about 110 bits (normal_tail.h), then rounded.
  friend X87Arithmetic Erfc(X87Arithmetic a) {
    static const normal_tail::Constants<Q> constants(Digits);
    return Of(normal_tail::Erfc(a.v_, constants));
  }
  static X87Arithmetic Pi() { return Of(Math::Pi()); }

  // v rounded to 64 bits of mantissa, ties to even, as the x87 unit rounds: on the bits of
  // the IEEE quad format, whose 113-bit significand loses its last 49 bits. Adding the
  // rounding increment to the whole pattern carries into the exponent where the significand
  // overflows, as it should.
  static Q Round(Q v) {
    static_assert(sizeof(Q) == 16 && Digits == 113, "X87Arithmetic rounds IEEE quad numbers");
    std::uint64_t word[2];  // little-endian: word[0] holds the low bits
    std::memcpy(word, &v, sizeof word);
    constexpr std::uint64_t Dropped = (std::uint64_t{1} << 49) - 1;
    constexpr std::uint64_t Half = std::uint64_t{1} << 48;
    const std::uint64_t rest = word[0] & Dropped;
    const std::uint64_t exponent = (word[1] >> 48) & 0x7FFF;
    if (exponent == 0x7FFF || rest == 0) return v;  // infinite, NaN, or already exact
    word[0] &= ~Dropped;
    const bool odd = (word[0] >> 49) & 1;
    if (rest > Half || (rest == Half && odd)) {
      word[0] += Dropped + 1;
      if (word[0] == 0) ++word[1];  // the carry into the high word
    }
    std::memcpy(&v, word, sizeof word);
    return v;
  }

 private:
  static X87Arithmetic Raw(Q v) {
    X87Arithmetic x;
    x.v_ = v;
    return x;
  }
  static X87Arithmetic Of(Q v) { return Raw(Round(v)); }
  Q v_ = 0;
};

// The functions of the analysis on long double itself.
inline long double Sqrt(long double a) {
  return std::sqrt(a);
}
inline long double Atan(long double a) {
  return std::atan(a);
}
inline long double Fabs(long double a) {
  return std::fabs(a);
}
inline long double Erfc(long double a) {
  return std::erfc(a);
}

struct WideLongDoubleMath {
  static constexpr int Digits = std::numeric_limits<long double>::digits;
  static long double Sqrt(long double v) { return std::sqrt(v); }
  static long double Atan(long double v) { return std::atan(v); }
  // Written out: the <numbers> of some standard libraries gives pi_v<long double> only to a
  // double's precision.
  static long double Pi() { return 3.141592653589793238462643383279502884L; }
};

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the analysis needs a long double of at least 64 bits of mantissa");
#if defined(__x86_64__) || defined(__i386__)
using Extended = long double;
inline Extended ExtendedPi() {
  return std::numbers::pi_v<long double>;
}
#else
using Extended = X87Arithmetic<long double, WideLongDoubleMath>;
inline Extended ExtendedPi() {
  return Extended::Pi();
}
#endif

}  // namespace quellon
