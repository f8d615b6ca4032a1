// The portable number conversions (the WebAssembly build's) give the standard library's
// doubles and texts bit for bit: random doubles of every magnitude, and the edges.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "quellon/number_chars.h"

namespace quellon {
namespace {

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double. It adds no terminating zero, so the string is built up to the returned end; 64
// characters are ample for any double.
std::string StdShortest(double v) {
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, res.ptr);
}

TEST(NumberChars, ShortestTextAsToChars) {
  // The list covers both signs of zero, the largest double, the smallest normal and subnormal
  // ones, and powers of ten around the lengths where the shortest text changes between plain and
  // exponent form. 9007199254740993 is 2^53 + 1, which no double holds, so the value tested is its
  // rounded neighbour.
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          0.1,
                          0.3,
                          1e21,
                          1e22,
                          1e-7,
                          123456789012345678.0,
                          5e-324,
                          2.2250738585072014e-308,
                          std::numeric_limits<double>::max(),
                          0.001,
                          1234.5,
                          1e15,
                          1e16,
                          1e17,
                          9007199254740993.0,
                          100,
                          1e-5,
                          250.25,
                          -0.000123,
                          3.0e-310};
  for (double v : edges) EXPECT_EQ(ShortestDoublePortable(v), StdShortest(v)) << StdShortest(v);
  std::mt19937_64 rng(19);
  for (int i = 0; i < 50000; ++i) {
    // Random bits spread the values evenly over the exponents instead of crowding them near one
    // size. About one pattern in 2048 is an infinity or a NaN, which the next line skips.
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ShortestDoublePortable(v), StdShortest(v));
  }
  // RTs as they are: whole and fractional milliseconds.
  std::uniform_real_distribution<double> rt(0, 30000);
  // A raw draw usually needs 16 or 17 digits, while the same value rounded to hundredths needs
  // few, so long and short texts are both tested at ordinary sizes.
  for (int i = 0; i < 30000; ++i) {
    const double v = rt(rng);
    ASSERT_EQ(ShortestDoublePortable(v), StdShortest(v));
    ASSERT_EQ(ShortestDoublePortable(std::round(v * 100) / 100),
              StdShortest(std::round(v * 100) / 100));
  }
}

TEST(NumberChars, ParsingAsFromChars) {
  // Besides plain numbers the list has values at the edge of the range and malformed texts. 2e-324
  // is less than half the smallest subnormal, about 4.94e-324, and so rounds to zero;
  // 1.7976931348623159e308 lies just past the point where rounding still gives the largest double.
  const char* texts[] = {"0",
                         "-0",
                         "1",
                         "250.25",
                         ".5",
                         "5.",
                         "1e5",
                         "1E-5",
                         "-2.5e+2",
                         "0.1",
                         "1e-310",
                         "4.9e-324",
                         "2e-324",
                         "1e-400",
                         "1e309",
                         "1.7976931348623157e308",
                         "1.7976931348623159e308",
                         "123456789012345678901234567890",
                         "0.000000000000000000000000001",
                         "1e",
                         "e5",
                         "-",
                         "1.2.3",
                         "1e+",
                         "12a"};
  for (const char* text : texts) {
    double expected = -1, got = -1;
    const auto res = std::from_chars(text, text + std::strlen(text), expected);
    const ParseStatus status = ParseDoublePortable(text, got);
    // from_chars succeeds on a valid beginning and stops there: "12a" gives 12 with the end at the
    // a. The portable parser has to take the whole text, so such a partial read is expected to be
    // Invalid.
    const bool whole = res.ptr == text + std::strlen(text);
    if (res.ec == std::errc::result_out_of_range) {
      EXPECT_EQ(status, ParseStatus::OutOfRange) << text;
    } else if (res.ec != std::errc() || !whole) {
      EXPECT_EQ(status, ParseStatus::Invalid) << text;
    } else {
      ASSERT_EQ(status, ParseStatus::Ok) << text;
      // The bits are compared because == would accept 0 for -0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << text;
    }
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    char text[64];
    // The precision runs from 0 to 19, so the texts have 1 to 20 significant digits. Short ones
    // usually name a different double than v, which is why the expected value is parsed from the
    // text and not taken from v.
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 20), v);
    double expected = 0, got = 0;
    std::from_chars(text, text + std::strlen(text), expected);
    ASSERT_EQ(ParseDoublePortable(text, got), ParseStatus::Ok) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << text;
  }
}

}  // namespace
}  // namespace quellon
