/// \file
/// The size, resolution and title of a figure file: "-plotsize", "-plotdpi" and "-plottitle",
/// and the same choices of the plot window's save dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellon {

struct FigureOptions {
  /// The figure's size in inches; 0: the default of 1000 x 700 pixels at 96 dots per inch.
  double widthInches = 0;
  double heightInches = 0;
  int dpi = 96;  ///< the resolution of a PNG file (DefaultFigureDpi)
  /// Replaces the figure's own title; an empty text draws no title.
  std::optional<std::string> title;

  bool DefaultSize() const { return widthInches <= 0 || heightInches <= 0; }
};

/// The default figure: 1000 x 700 pixels at 96 dots per inch.
inline constexpr int DefaultFigureWidth = 1000;
inline constexpr int DefaultFigureHeight = 700;
inline constexpr int DefaultFigureDpi = 96;
/// A PNG file has at most this many pixels (a 16 x 10 cm figure at 1200 dpi has 35 million).
inline constexpr double MaxFigurePixels = 100e6;

/// The sides a figure may have, in centimetres, and its resolutions.
inline constexpr double MinFigureSideCm = 2;
inline constexpr double MaxFigureSideCm = 100;
inline constexpr int MinFigureDpi = 50;
inline constexpr int MaxFigureDpi = 1200;

/// "16x10cm", "6.5x4in" (also "16 x 10 cm", a comma as decimal mark, "X" or "×"): the width and
/// height in inches, each side within the limits; nothing for any other text.
std::optional<std::pair<double, double>> ParseFigureSize(std::string_view text);

/// A whole number of dots per inch within the limits; nothing otherwise.
std::optional<int> ParseFigureDpi(std::string_view text);

/// The pixel size of a PNG file of the figure: the default 1000 x 700, or the size in inches
/// times the resolution, rounded.
std::pair<int, int> FigurePixelSize(const FigureOptions& options);

}  // namespace quellon
