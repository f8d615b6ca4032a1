/*
 * Unwraps the optional-returning parsers, so callers get a plain number or an exception quoting
 * the rejected text.
 */
#include "app/text_numbers.h"

namespace quellon {

double TextToReal(std::string_view text, const Regional& regional) {
  if (auto v = TryTextToReal(text, regional)) return *v;
  throw ConversionError(Quoted(text) + " is an invalid float");
}

// Unlike TextToReal, takes no Regional, so the caller's regional settings are not passed to the
// parser.
int TextToInt(std::string_view text) {
  if (auto v = TryTextToInt(text)) return *v;
  throw ConversionError(Quoted(text) + " is an invalid integer");
}

}  // namespace quellon
