// erfc in a floating type of at least 100 bits of mantissa, with its basic arithmetic alone,
// to about the type's precision. Where long double is IEEE quad (the WebAssembly build) the C
// library's erfcl may be only the double erfc; the analysis's extended arithmetic
// (extended.h) takes erfc from here instead.
#pragma once

#include <cmath>
#include <limits>

namespace quellon::normal_tail {

// 2^k, exactly.
template <typename T>
T PowerOfTwo(long k) {
  T result = 1, base = k < 0 ? T(0.5) : T(2);
  for (unsigned long n = static_cast<unsigned long>(k < 0 ? -k : k); n > 0; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return result;
}

template <typename T>
struct Constants {
  T ln2, sqrtPi, epsilon;
  explicit Constants(int digits) {
    epsilon = PowerOfTwo<T>(-digits - 2);
    // ln 2 = sum 1 / (k 2^k)
    ln2 = 0;
    T power = 1;
    for (int k = 1; k <= digits + 8; ++k) {
      power /= 2;
      ln2 += power / k;
    }
    // pi = 16 atan(1/5) - 4 atan(1/239), atan(1/m) = sum (-1)^n / ((2n + 1) m^(2n + 1))
    auto atanInverse = [&](int m) {
      T sum = 0, term = T(1) / m;
      for (int n = 0; term > epsilon; ++n) {
        sum += (n % 2 ? -term : term) / (2 * n + 1);
        term /= T(m) * m;
      }
      return sum;
    };
    const T pi = 16 * atanInverse(5) - 4 * atanInverse(239);
    auto root = [](T v) {
      T s = std::sqrt(static_cast<double>(v));
      for (int i = 0; i < 4; ++i) s = (s + v / s) / 2;
      return s;
    };
    sqrtPi = root(pi);
  }
};

// e^y
template <typename T>
T Exp(T y, const Constants<T>& c) {
  const long k = std::lround(static_cast<double>(y / c.ln2));
  const T r = y - T(k) * c.ln2;  // |r| <= ln 2 / 2
  T sum = 1, term = 1;
  for (int n = 1; term > c.epsilon || -term > c.epsilon; ++n) {
    term *= r / n;
    sum += term;
  }
  return sum * PowerOfTwo<T>(k);
}

// erfc(x) for x >= 0: below 2 as 1 - erf(x) from erf's series of positive terms,
// erf(x) = 2/sqrt(pi) e^(-x^2) sum 2^n x^(2n+1) / (1 * 3 * ... * (2n+1)); from 2 on from
// Laplace's continued fraction, erfc(x) = e^(-x^2)/sqrt(pi) / (x + (1/2)/(x + 1/(x + ...))),
// by Lentz's method.
template <typename T>
T Erfc(T x, const Constants<T>& c) {
  const T weight = Exp(-x * x, c) / c.sqrtPi;
  if (x < 2) {
    T sum = 0, term = x;
    for (int n = 0; term > sum * c.epsilon || sum == 0; ++n) {
      sum += term;
      term *= 2 * x * x / (2 * n + 3);
      if (x == 0) break;
    }
    return 1 - 2 * weight * sum;
  }
  const T tiny = PowerOfTwo<T>(-1000);
  T f = x, C = x, D = 0;
  for (int k = 1; k < 100000; ++k) {
    const T a = T(k) / 2;
    D = x + a * D;
    if (D == 0) D = tiny;
    D = 1 / D;
    C = x + a / C;
    if (C == 0) C = tiny;
    const T delta = C * D;
    f *= delta;
    const T change = delta - 1;
    if (change < c.epsilon && -change < c.epsilon) break;
  }
  return weight / f;
}

}  // namespace quellon::normal_tail
