/*
 * Checks the reading of real numbers and integers from text under different decimal and thousands
 * separators. Tables pair each text with its value, where empty braces mean that the text is
 * refused. Random texts are compared with std::from_chars, and the throwing forms are checked for
 * the message they carry.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "app/text_numbers.h"
#include "quellon/text_to_number.h"

namespace quellon {
namespace {

TEST(TextToReal, PeriodLocale) {
  const Regional period{".", ","};
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Too small a number is read as 0 (1e-400), but too large a one is refused (1e400). Spaces
  // around a number are skipped, a tab is not. Thousands separators are refused even where they
  // group correctly, as in "1,000".
  const Case cases[] = {
      {"250.5", 250.5}, {"2.505e2", 250.5}, {"+250", 250},      {"250.", 250},  {".5", 0.5},
      {"-20", -20},     {" 15 ", 15},       {"1E3", 1000},      {"1e+3", 1000}, {"25e-1", 2.5},
      {"0", 0},         {"1e-400", 0.0},    {"1e-310", 1e-310}, {"250,5", {}},  {"1,000", {}},
      {"2.5e", {}},     {".", {}},          {"", {}},           {"   ", {}},    {"24x9", {}},
      {"nan", {}},      {"inf", {}},        {"0x1F", {}},       {"1e400", {}},  {"-1e400", {}},
      {"+-1", {}},      {"1e2.5", {}},      {"\t1", {}},        {"1 2", {}},    {"e5", {}},
      {"-", {}},        {"1.2.3", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TryTextToReal(c.text, period), c.value) << '"' << c.text << '"';
  }
}

// Every accepted text reads as the correctly rounded double, as std::from_chars gives it.
TEST(TextToReal, ReadsCorrectlyRoundedValues) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937_64 rng(5);
  auto digit = [&] { return static_cast<char>('0' + rng() % 10); };
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    // Counting down to 0 inclusive gives 1 to 19 digits, so there is at least one before the
    // point.
    for (int k = static_cast<int>(rng() % 19); k >= 0; --k) text += digit();
    if (rng() % 2) {
      text += '.';
      for (int k = static_cast<int>(rng() % 19); k >= 0; --k) text += digit();
    }
    if (rng() % 3 == 0) {
      text += 'e';
      // The cast comes before the subtraction because the unsigned result would wrap below zero;
      // exponents run from -35 to 34.
      text += std::to_string(static_cast<int>(rng() % 70) - 35);
    }
    double expected = 0;
    // The result code can be ignored: with at most 19 digits before the point and these exponents,
    // no text leaves the range of a double.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(TryTextToReal(text, Regional{}), expected) << text;
    std::string negative = text;
    negative.insert(negative.begin(), '-');
    ASSERT_EQ(TryTextToReal(negative, Regional{}), -expected) << text;
  }
}

TEST(TextToReal, CommaLocale) {
  const Regional comma{",", "."};
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // The period is the thousands separator here, so "1.000" is refused and read neither as 1 nor as
  // 1000.
  const Case cases[] = {
      {"250,5", 250.5}, {",5", 0.5},   {"2,505e2", 250.5}, {"250", 250},
      {"250.5", {}},    {"1.000", {}}, {",", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TryTextToReal(c.text, comma), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToReal, ThousandsSeparatorOfSeveralBytes) {
  const Regional french{",", "\xE2\x80\xAF"};  // narrow no-break space
  EXPECT_EQ(TryTextToReal("1,5", french), 1.5);
  // The literal is split because a hex escape takes in every hex digit after it, including the
  // zeros.
  EXPECT_EQ(TryTextToReal("1\xE2\x80\xAF"
                          "000",
                          french),
            std::nullopt);
}

TEST(TextToReal, ThrowingFormNamesTheText) {
  try {
    TextToReal("x1", Regional{});
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"x1\" is an invalid float");
  }
}

TEST(TextToInt, Cases) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Both ends of the int range are read and one past the upper end is refused, not wrapped. The
  // lowest value is written as a subtraction because 2147483648 doesn't fit an int. Whole values
  // in real notation, such as "10.0" and "1e1", are refused too.
  const Case cases[] = {
      {"10", 10},
      {"0", 0},
      {"-3", -3},
      {"+7", 7},
      {" 20 ", 20},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"", {}},
      {" ", {}},
      {"abc", {}},
      {"10.0", {}},
      {"1e1", {}},
      {"2147483648", {}},
      {"99999999999999999999", {}},
      {"0x10", {}},
      {"$10", {}},
      {"-", {}},
      {"1 0", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TryTextToInt(c.text), c.value) << '"' << c.text << '"';
  try {
    TextToInt("");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"\" is an invalid integer");
  }
}

}  // namespace
}  // namespace quellon
