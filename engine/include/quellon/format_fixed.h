/// \file
/// The one formatter of every real number the program shows or writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellon {

/// Fixed-point text of value with `decimals` places, right-aligned in at least `width`
/// characters. The magnitude is enlarged by the relative amount 2.2204460493e-16 and then
/// rounded half up, so decimal ties round away from zero whichever side of the tie the
/// double lies; at most 15 significant digits are produced, later places are written as 0.
/// A value that rounds to zero carries no sign. Nothing is ever cut.
std::string FormatFixed(double value, int width, int decimals, std::string_view decimalSeparator);

/// The same text, appended to `out` (no text of its own is made: a report's rows are built
/// this way).
void AppendFixed(std::string& out, double value, int width, int decimals,
                 std::string_view decimalSeparator);

/// The same text written into `buffer` of `size` bytes (no terminating zero): its length, or
/// 0 when it does not fit.
std::size_t FormatFixedInto(char* buffer, std::size_t size, double value, int width, int decimals,
                            std::string_view decimalSeparator);

}  // namespace quellon
