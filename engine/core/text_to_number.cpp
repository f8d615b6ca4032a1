#include "quellon/text_to_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "quellon/message_text.h"
#include "quellon/number_chars.h"

namespace quellon {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<double> TryTextToReal(std::string_view text, const Regional& regional) {
  const std::string_view s = TrimBlanks(text);
  const std::string_view dec = regional.decimalSeparator;
  const std::string_view thou = regional.thousandsSeparator;
  if (s.empty()) return std::nullopt;

  // Whole numbers of up to 15 digits, the usual form of RTs, are exact doubles.
  if (s.size() <= 15) {
    const bool sign = s[0] == '+' || s[0] == '-';
    std::uint64_t whole = 0;
    size_t k = sign ? 1 : 0;
    for (; k < s.size() && IsDigit(s[k]); ++k) whole = whole * 10 + (s[k] - '0');
    if (k == s.size() && k > (sign ? 1u : 0u)) {
      const double v = static_cast<double>(whole);
      return s[0] == '-' ? -v : v;
    }
  }

  // Plain decimals of up to 15 digits ("573.3"), the other usual form: the digits as one
  // integer and a division by a power of ten, both exact, so one correctly rounded step.
  static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (s.size() <= 16 && dec.size() == 1 && thou.find(dec[0]) == std::string_view::npos) {
    const bool sign = s[0] == '+' || s[0] == '-';
    std::uint64_t whole = 0;
    int fraction = -1, digitCount = 0;
    size_t k = sign ? 1 : 0;
    for (; k < s.size(); ++k) {
      if (IsDigit(s[k])) {
        whole = whole * 10 + (s[k] - '0');
        ++digitCount;
        if (fraction >= 0) ++fraction;
      } else if (s[k] == dec[0] && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    if (k == s.size() && digitCount > 0 && fraction >= 0) {
      const double v = static_cast<double>(whole) / Pow10[fraction];
      return s[0] == '-' ? -v : v;
    }
  }

  if (!thou.empty() && s.find(thou) != std::string_view::npos) return std::nullopt;

  // Validate the grammar, noting where the separator stands and the decimal exponent of
  // the first significant digit (to tell an overflow from an underflow below).
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  const size_t mantissaStart = i;
  int digits = 0;
  long long firstDigitExp = 0;
  bool seenSignificant = false;
  // The significant digits as an integer while they fit 15 digits, for the fast path.
  std::uint64_t mantissa = 0;
  int significantDigits = 0, fracDigits = 0;
  auto take = [&](char c) {
    if (seenSignificant && ++significantDigits <= 15) mantissa = mantissa * 10 + (c - '0');
  };
  while (i < s.size() && IsDigit(s[i])) {
    if (s[i] != '0' && !seenSignificant) {
      seenSignificant = true;
      firstDigitExp = -1;  // counted up to the separator below
    }
    if (seenSignificant) ++firstDigitExp;
    take(s[i]);
    ++i, ++digits;
  }
  size_t sepPos = std::string_view::npos;
  if (!dec.empty() && s.substr(i, dec.size()) == dec) {
    sepPos = i;
    i += dec.size();
    int fracPos = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++fracPos;
      if (s[i] != '0' && !seenSignificant) {
        seenSignificant = true;
        firstDigitExp = -fracPos;
      }
      take(s[i]);
      ++i, ++digits;
    }
    fracDigits = fracPos;
  }
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    int expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      if (exponent < 1000000000LL) exponent = exponent * 10 + (s[i] - '0');
      ++i, ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  // Fast path: at most 15 significant digits and a small power of ten are both exact
  // doubles, so one correctly rounded multiplication or division gives the correctly
  // rounded value, the same double std::from_chars finds.
  if (significantDigits <= 15) {
    const long long e10 = exponent - fracDigits;
    if (e10 >= -22 && e10 <= 22) {
      const double m = static_cast<double>(mantissa);
      const double v = e10 < 0 ? m / Pow10[-e10] : m * Pow10[e10];
      return negative ? -v : v;
    }
  }

  // std::from_chars reads a period and no plus sign; rewrite only when needed.
  std::string rewritten;
  std::string_view plain = s.substr(mantissaStart);
  if (sepPos != std::string_view::npos && dec != ".") {
    rewritten.reserve(s.size());
    rewritten.append(s.substr(mantissaStart, sepPos - mantissaStart));
    rewritten.push_back('.');
    rewritten.append(s.substr(sepPos + dec.size()));
    plain = rewritten;
  }
  double value = 0.0;
  const ParseStatus status = ParseDouble(plain, value);
  if (status == ParseStatus::OutOfRange) {
    // Too large for a double is not a number; too small rounds to zero.
    if (seenSignificant && firstDigitExp + exponent >= 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (status != ParseStatus::Ok) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int> TryTextToInt(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<std::uint64_t> TryTextToUInt64(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace quellon
