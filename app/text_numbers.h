// The settings' texts as numbers where a shell requires one: the window's percentile count
// and SOA edits, converted as the program always has, with the messages of its default
// error report.
#pragma once

#include <stdexcept>
#include <string_view>

#include "quellon/message_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

// A text that is not a number where one is required; reaches the default error report.
class ConversionError : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// TryTextToReal and TryTextToInt, or ConversionError: ""x" is an invalid float" ("integer").
double TextToReal(std::string_view text, const Regional& regional);
int TextToInt(std::string_view text);

}  // namespace quellon
