/// \file
/// Text from a data file or the command line shown inside a message: always one line of
/// printable text of bounded length, whatever bytes it holds.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace quellon {

/// The most characters of one quoted text that a message shows.
inline constexpr std::size_t MaxQuotedChars = 40;

/// `text` made safe to print: control characters, line breaks (also U+0085, U+2028, U+2029)
/// and bytes that are not UTF-8 are shown as `\xNN` per byte; after MaxQuotedChars
/// characters the rest is replaced by "...".
std::string PrintableText(std::string_view text);

/// PrintableText between double quotes.
std::string Quoted(std::string_view text);

/// The mark of an exception whose message is written for the user (a table that cannot be
/// read, an option's bad value): the program's own exceptions carry it beside their standard
/// base. Any other exception's text is a library's and never shown.
class UserFacing {
 public:
  virtual ~UserFacing() = default;
};

/// The message to show for an exception caught while working on `subject` (the data file's
/// name; empty when there is none): its own text when it is written for users; for memory
/// that ran out, what needed it; for anything else, that an internal error stopped the work.
std::string MessageFor(const std::exception& error, std::string_view subject);

}  // namespace quellon
