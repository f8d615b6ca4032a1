#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "quellon/format_fixed.h"

namespace quellon {
namespace {

TEST(FormatFixedTest, ExamplesWithPeriod) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.05, 5, 3, "0.050"},
      {0.05, 6, 3, " 0.050"},
      {0.125, 7, 2, "   0.13"},
      {2.675, 7, 2, "   2.68"},
      {205.625, 7, 2, " 205.63"},
      {-0.125, 7, 2, "  -0.13"},
      {-0.0004, 7, 3, "  0.000"},
      {52.7985, 7, 3, " 52.799"},
      {12345.678, 7, 2, "12345.68"},
      {9999.995, 7, 2, "10000.00"},
      {999.9995, 7, 3, "1000.000"},
      {-99.9995, 7, 3, "-100.000"},
      {-0.0, 7, 4, " 0.0000"},
      {0.0, 7, 4, " 0.0000"},
      {5, 7, 4, " 5.0000"},
      {1.0005, 7, 3, "  1.001"},
      {1.0004999, 7, 3, "  1.000"},
      {0.5, 1, 0, "1"},
      {-2.5, 1, 0, "-3"},
      {1e20, 0, 2, "100000000000000000000.00"},
      // 15 significant digits at most: the later places are written as 0.
      {123456789012.34567, 0, 4, "123456789012.3460"},
      {1234567890123.4567, 0, 3, "1234567890123.460"},
      {12345678901234.567, 0, 2, "12345678901234.60"},
      // At 15 digits the enlargement is 0.22 of the last place: .39 of it carries.
      {99999999999.99994, 0, 4, "100000000000.0000"},
      {99999999999.99992, 0, 4, "99999999999.9999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, "."), c.text)
        << c.value << " (" << c.width << ", " << c.decimals << ")";
  }
}

TEST(FormatFixedTest, RegionalSeparator) {
  EXPECT_EQ(FormatFixed(0.05, 5, 3, ","), "0,050");
  EXPECT_EQ(FormatFixed(205.625, 7, 2, ","), " 205,63");
  // A separator of several bytes still counts as one character of the width.
  EXPECT_EQ(FormatFixed(1.5, 6, 2, "\xD9\xAB"),
            "  1\xD9\xAB"
            "50");
}

// An exact reference: the double's full decimal expansion, multiplied by the enlargement
// factor in decimal, then rounded half up at the place the rules choose.
std::string ReferenceFormat(double value, int decimals) {
  const double a = std::fabs(value);
  std::vector<char> buf(2000);
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, 1100);
  std::string exact(buf.data(), res.ptr);
  const size_t point = exact.find('.');
  std::string intDigits = exact.substr(0, point);
  std::string digits = intDigits + exact.substr(point + 1);  // value = digits * 10^-1100
  const int intCount = intDigits == "0" ? 1 : static_cast<int>(intDigits.size());
  // digits * (10^26 + 22204460493): digits shifted by 26 places plus digits * 22204460493.
  std::vector<int> product(digits.size() + 40, 0);  // little-endian decimal
  const std::string c = "22204460493";
  for (size_t i = 0; i < digits.size(); ++i) {
    const int di = digits[digits.size() - 1 - i] - '0';
    product[i + 26] += di;
    for (size_t j = 0; j < c.size(); ++j) product[i + j] += di * (c[c.size() - 1 - j] - '0');
  }
  for (size_t i = 0; i + 1 < product.size(); ++i) {
    product[i + 1] += product[i] / 10;
    product[i] %= 10;
  }
  // product * 10^-(1100 + 26); keep r places after the point.
  const int r = intCount + decimals > 15 ? 15 - intCount : decimals;
  const int scale = 1100 + 26;
  const int cut = scale - r;  // digits below index `cut` are dropped
  std::vector<int> kept(product.begin() + cut, product.end());
  if (product[cut - 1] >= 5) {
    for (size_t i = 0; i < kept.size(); ++i) {
      if (++kept[i] < 10) break;
      kept[i] = 0;
    }
  }
  std::string s;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) s.push_back(static_cast<char>('0' + *it));
  const size_t nz = s.find_first_not_of('0');
  s = nz == std::string::npos ? "0" : s.substr(nz);
  const bool zero = s == "0";
  if (r >= 0) {
    if (static_cast<int>(s.size()) <= r) s.insert(0, r + 1 - s.size(), '0');
    s.insert(s.end() - r, '.');
    s.append(decimals - r, '0');
  } else {
    if (!zero) s.append(-r, '0');
    s.push_back('.');
    s.append(decimals, '0');
  }
  if (decimals == 0) s.pop_back();
  if (value < 0 && !zero) s.insert(s.begin(), '-');
  return s;
}

TEST(FormatFixedTest, AgreesWithExactReferenceNearTiesAndElsewhere) {
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int decimals : {0, 1, 2, 3, 4, 5, 6}) {
    for (int round = 0; round < 2000; ++round) {
      // A decimal tie at a random magnitude, and the doubles just around it.
      const double magnitude = std::pow(10.0, std::floor(unit(rng) * 9) - 1);
      const double k = std::floor(unit(rng) * magnitude * std::pow(10.0, decimals));
      double v = (k + 0.5) / std::pow(10.0, decimals);
      for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
      for (int step = 0; step < 9; ++step, v = std::nextafter(v, 1e300)) {
        for (double signed_v : {v, -v}) {
          ASSERT_EQ(FormatFixed(signed_v, 0, decimals, "."), ReferenceFormat(signed_v, decimals))
              << std::hexfloat << signed_v;
          ++checked;
        }
      }
      // And a value anywhere, including magnitudes where 15 digits cap the places.
      const double any = std::ldexp(unit(rng), static_cast<int>(unit(rng) * 120) - 40);
      ASSERT_EQ(FormatFixed(any, 0, decimals, "."), ReferenceFormat(any, decimals))
          << std::hexfloat << any;
    }
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace
}  // namespace quellon
