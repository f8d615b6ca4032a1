// Text from a data file or the command line shown inside a message: always one line of
// printable text of bounded length, whatever bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellon {

// The most characters of one quoted text that a message shows.
inline constexpr std::size_t MaxQuotedChars = 40;

// `text` made safe to print: control characters, line breaks (also U+0085, U+2028, U+2029)
// and bytes that are not UTF-8 are shown as \xNN per byte; after MaxQuotedChars
// characters the rest is replaced by "...".
std::string PrintableText(std::string_view text);

// PrintableText between double quotes.
std::string Quoted(std::string_view text);

}  // namespace quellon
