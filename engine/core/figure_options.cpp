/*
 * Turns the typed size and resolution of a figure into checked numbers, and those into pixels. A
 * size is normalised, loses its unit, is split at the "x" and has each side read by SideValue; it
 * leaves in inches whichever unit was typed. Text that fails at any step gives nullopt, never a
 * default.
 */
#include "quellon/figure_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "quellon/number_chars.h"

namespace quellon {

namespace {

constexpr double CmPerInch = 2.54;

// A positive decimal number with a period or a comma, nothing else.
std::optional<double> SideValue(std::string text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  int marks = 0;
  for (char& c : text) {
    if (c == ',') c = '.';
    if (c == '.') {
      ++marks;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      // Signs, exponents and words such as "inf" stop here, so ParseDouble sees only digits and
      // periods.
      return std::nullopt;
    }
  }
  if (marks > 1 || text == ".") return std::nullopt;
  double value = 0;
  if (ParseDouble(text, value) != ParseStatus::Ok) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::pair<double, double>> ParseFigureSize(std::string_view text) {
  // Blanks dropped, letters in lower case, the multiplication sign (UTF-8) read as "x".
  std::string compact;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text.substr(i, 2) == "\xC3\x97") {
      compact += 'x';
      ++i;
      continue;
    }
    compact += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  double perUnit = 0;  // inches per unit
  // The one unit at the end holds for both sides: "16x9cm" becomes about 6.30 by 3.54 inches.
  if (compact.size() > 2 && compact.ends_with("cm")) {
    perUnit = 1 / CmPerInch;
  } else if (compact.size() > 2 && compact.ends_with("in")) {
    perUnit = 1;
  } else {
    return std::nullopt;
  }
  compact.resize(compact.size() - 2);
  // Split at the first "x"; a second one, as in "10x5x3cm", lands in the height, where SideValue
  // refuses it.
  const size_t x = compact.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = SideValue(compact.substr(0, x));
  const auto height = SideValue(compact.substr(x + 1));
  if (!width || !height) return std::nullopt;
  const double w = *width * perUnit, h = *height * perUnit;
  // A little tolerance, so that 0.79in (2 cm) passes.
  const double low = MinFigureSideCm / CmPerInch - 1e-3, high = MaxFigureSideCm / CmPerInch + 1e-3;
  if (!(w >= low && w <= high && h >= low && h <= high)) return std::nullopt;
  return std::pair{w, h};
}

std::optional<int> ParseFigureDpi(std::string_view text) {
  int dpi = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
  // from_chars stops quietly at the first character it cannot use, so the end is compared too:
  // "300dpi" is refused, not read as 300.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (dpi < MinFigureDpi || dpi > MaxFigureDpi) return std::nullopt;
  return dpi;
}

std::pair<int, int> FigurePixelSize(const FigureOptions& options) {
  if (options.DefaultSize()) {
    // The default figure is 1000 x 700 at 96 dpi; another resolution keeps its size in inches.
    return {
        static_cast<int>(std::lround(double(DefaultFigureWidth) * options.dpi / DefaultFigureDpi)),
        static_cast<int>(
            std::lround(double(DefaultFigureHeight) * options.dpi / DefaultFigureDpi))};
  }
  // Rounded to the nearest pixel: 16 cm at 300 dpi is 1889.76, so 1890.
  return {static_cast<int>(std::lround(options.widthInches * options.dpi)),
          static_cast<int>(std::lround(options.heightInches * options.dpi))};
}

}  // namespace quellon
