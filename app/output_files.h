// Checks on the files a batch run will write, made before anything is read or written.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"

namespace quellon {

enum class FigureType { Png, Svg, Pdf };

// The figure type a file name asks for, from its extension in any case: ".png" and a name
// without extension are PNG, ".svg" is SVG, ".pdf" is PDF; nothing for any other extension.
std::optional<FigureType> FigureTypeOf(const std::string& fileName);

// The extension of the file name with its dot, as given ("" when it has none).
std::string FileExtension(const std::string& fileName);

// The message for a figure name of an unknown type.
std::string UnknownFigureTypeMessage(const std::string& fileName);

// True when the two names denote the same file: the same file identity where it exists, the
// same absolute path (links and "."/".." resolved in its folder) where it does not yet.
// Character devices (such as /dev/null) are never the same file as anything: they are
// written in place and nothing of them can be lost.
bool SameFile(const std::string& a, const std::string& b);

// The results, CSV, figure, saved data and summary files of the command line each name a
// file of their own,
// none of them the data file, and the figure's type is known. FileError with the message
// otherwise.
void CheckOutputFiles(const CommandLineState& cl, const std::vector<std::string>& dataFiles = {});

}  // namespace quellon
