/// \file
/// The standard text-to-number conversions of the program: independent of the C library's
/// locale, with the regional separators passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quellon/message_text.h"

namespace quellon {

/// The decimal and thousands separators of the user's regional settings (UTF-8).
struct Regional {
  std::string decimalSeparator = ".";
  std::string thousandsSeparator = ",";
};

/// An optional sign, digits with an optional fraction after the regional decimal separator
/// (a digit on at least one side) and an optional exponent; blanks around it are ignored.
/// Texts holding the thousands separator, or a period where the decimal separator is not a
/// period, are rejected, and so is a value beyond the range of a double.
std::optional<double> TryTextToReal(std::string_view text, const Regional& regional);

/// An optional sign and decimal digits that fit a signed 32-bit integer; blanks around it
/// are ignored. Nothing else is an integer.
std::optional<int> TryTextToInt(std::string_view text);

/// Decimal digits (an optional plus sign) that fit an unsigned 64-bit integer; blanks around
/// them are ignored.
std::optional<std::uint64_t> TryTextToUInt64(std::string_view text);

}  // namespace quellon
