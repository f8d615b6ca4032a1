#include "quellon/number_chars.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libstdc++ and MSVC have the floating-point forms; emscripten's libc++ (3.1.6) has not.
#if defined(__EMSCRIPTEN__) || defined(QUELLON_PORTABLE_CHARS)
#define QUELLON_STD_FLOAT_CHARS 0
#else
#define QUELLON_STD_FLOAT_CHARS 1
#endif

namespace quellon {

ParseStatus ParseDoublePortable(std::string_view text, double& value) {
  // strtod reads more forms (blanks, hex, inf); the callers hand over the plain grammar only,
  // and whatever strtod leaves unread is refused as from_chars refuses it.
  if (text.empty() || text.size() > 4096) return ParseStatus::Invalid;
  char buffer[4097];
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  if (!(buffer[0] == '-' || buffer[0] == '.' || (buffer[0] >= '0' && buffer[0] <= '9')))
    return ParseStatus::Invalid;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(buffer, &end);
  if (end != buffer + text.size()) return ParseStatus::Invalid;
  if (errno == ERANGE && (parsed == 0.0 || std::isinf(parsed))) return ParseStatus::OutOfRange;
  value = parsed;
  return ParseStatus::Ok;
}

std::string ShortestDoublePortable(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0.0) return std::signbit(value) ? "-0" : "0";
  // The shortest correctly rounded digits that read back as the value.
  char scientific[64];
  int precision = 0;
  for (; precision <= 17; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    if (std::strtod(scientific, nullptr) == value) break;
  }
  // Digits and the decimal exponent of d.ddd x 10^exponent.
  const char* p = scientific;
  std::string sign;
  if (*p == '-') {
    sign = "-";
    ++p;
  }
  std::string digits;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  // Scientific as printf's %e writes it: d[.ddd]e(+|-)XX, at least two exponent digits.
  std::string sci = sign;
  sci += digits[0];
  if (digits.size() > 1) {
    sci += '.';
    sci.append(digits, 1, std::string::npos);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  sci += exp;
  // Fixed with exactly these digits.
  std::string fixed = sign;
  const int n = static_cast<int>(digits.size());
  if (exponent >= 0) {
    if (exponent + 1 >= n) {
      fixed += digits;
      fixed.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
      fixed.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      fixed += '.';
      fixed.append(digits, static_cast<std::size_t>(exponent + 1), std::string::npos);
    }
  } else {
    fixed += "0.";
    fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
    fixed += digits;
  }
  if (fixed.size() > sci.size()) return sci;
  // A whole number beyond its shortest digits is written with its exact digits, as printf's
  // %.0f writes it (so to_chars writes 2^64 as 18446744073709551616).
  if (exponent + 1 > n) {
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", value);
    return whole;
  }
  return fixed;
}

ParseStatus ParseDouble(std::string_view text, double& value) {
#if QUELLON_STD_FLOAT_CHARS
  double parsed = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (res.ec == std::errc::result_out_of_range) return ParseStatus::OutOfRange;
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return ParseStatus::Invalid;
  value = parsed;
  return ParseStatus::Ok;
#else
  return ParseDoublePortable(text, value);
#endif
}

std::string ShortestDouble(double value) {
#if QUELLON_STD_FLOAT_CHARS
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, res.ptr);
#else
  return ShortestDoublePortable(value);
#endif
}

}  // namespace quellon
