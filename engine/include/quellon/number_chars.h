/// \file
/// Double <-> text in the plain C format, as std::from_chars and the shortest std::to_chars
/// have them. Where the standard library lacks the floating-point forms (the WebAssembly
/// build's), a portable route gives the same doubles and the same texts, bit for bit; the
/// test holds the portable route to the standard one on every platform that has both.
#pragma once

#include <string>
#include <string_view>

namespace quellon {

enum class ParseStatus { Ok, Invalid, OutOfRange };

/// Reads the whole of `text` ([-]digits[.digits][(e|E)[+|-]digits], no blanks) as
/// std::from_chars with chars_format::general does: the correctly rounded double, or
/// OutOfRange where the value overflows or underflows to zero.
ParseStatus ParseDouble(std::string_view text, double& value);

/// The shortest text that reads back as the same double, as std::to_chars(first, last, value)
/// writes it: fixed or scientific, whichever is shorter, fixed on a tie.
std::string ShortestDouble(double value);

/// The portable routes themselves (strtod and printf of the C library), for the tests.
ParseStatus ParseDoublePortable(std::string_view text, double& value);
std::string ShortestDoublePortable(double value);

}  // namespace quellon
