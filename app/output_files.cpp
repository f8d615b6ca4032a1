/*
 * Decides whether the files a batch run is about to write can all be written without overwriting
 * its data or each other. The check gathers the results file and the requested option outputs,
 * compares each with the data files and with the outputs before it, then looks at figure types and
 * the PNG size. The first conflict ends it with a FileError, so the order of the checks decides
 * which message the user sees.
 */
#include "app/output_files.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/text_file.h"
#include "quellon/message_text.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace quellon {

namespace {

std::string BaseName(const std::string& fileName) {
  // Both separators count on every platform. With no folder part the name is returned whole.
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string Lower(std::string text) {
  // Only ASCII letters change, so the result does not depend on the locale.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string FileExtension(const std::string& fileName) {
  const std::string base = BaseName(fileName);
  // The search covers the base name only, so a dot in a folder name is no extension: "run.v2/plot"
  // gives "", while "plot.tar.gz" gives ".gz". A trailing dot gives ".", which FigureTypeOf does
  // not know.
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

std::optional<FigureType> FigureTypeOf(const std::string& fileName) {
  const std::string extension = Lower(FileExtension(fileName));
  if (extension.empty() || extension == ".png") return FigureType::Png;
  if (extension == ".svg") return FigureType::Svg;
  if (extension == ".pdf") return FigureType::Pdf;
  return std::nullopt;
}

std::string UnknownFigureTypeMessage(const std::string& fileName) {
  return "Unknown figure type " + Quoted(FileExtension(fileName)) + ": use .png, .svg or .pdf.";
}

bool SameFile(const std::string& a, const std::string& b) {
  // An empty name matches nothing, not even another empty name.
  if (a.empty() || b.empty()) return false;
#if defined(_WIN32)
  return a == b;
#else
  struct stat sa {
  }, sb{};
  const bool aExists = ::stat(a.c_str(), &sa) == 0;
  const bool bExists = ::stat(b.c_str(), &sb) == 0;
  // A file that exists cannot be the one that is still to be created.
  if (aExists != bExists) return false;
  if (aExists) {
    if (S_ISCHR(sa.st_mode) || S_ISCHR(sb.st_mode)) return false;
    // Inode numbers are unique only within a device, so both must agree. Since stat follows links,
    // a symbolic or hard link to the data file is recognised too.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Where neither exists yet: the files their links lead to, in resolved folders.
  return AbsoluteName(FollowLinks(a)) == AbsoluteName(FollowLinks(b));
#endif
}

void CheckOutputFiles(const CommandLineState& cl, const std::vector<std::string>& dataFiles) {
  struct Output {
    std::string name;
    std::string what;  // "CSV file"
  };
  // The results file, then the options' outputs in the order they have always been checked.
  std::vector<std::pair<int, Output>> ordered = {{0, {cl.OutputFileName, "results file"}}};
  for (const OptionSpec& option : Options())
    if (option.output != OutputKind::None && cl.Settings.Writes(option.name))
      ordered.push_back({option.outputOrder,
                         {cl.Settings.OutputFile(option.name), std::string(option.outputName)}});
  // Stable, so outputs with an equal order number keep their sequence from the option table, and
  // the message for a given command line stays the same.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const Output& out = ordered[i].second;
    const std::string subject = "The " + out.what + " " + Quoted(out.name);
    if (SameFile(out.name, cl.InputFileName)) throw FileError(subject + " is the data file.");
    for (const std::string& data : dataFiles)
      if (SameFile(out.name, data)) throw FileError(subject + " is one of the data files.");
    // Looking back only at earlier outputs tests each pair once; the message names the later file
    // first.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameFile(out.name, ordered[j].second.name))
        throw FileError(subject + " is also the " + ordered[j].second.what + ".");
    }
  }
  bool png = false;
  for (const OptionSpec& option : Options()) {
    const bool figure = option.output == OutputKind::Figure ||
                        option.output == OutputKind::CapacityFigure ||
                        option.output == OutputKind::PlanFigure;
    if (!figure || !cl.Settings.Writes(option.name)) continue;
    const std::string& name = cl.Settings.OutputFile(option.name);
    const std::optional<FigureType> type = FigureTypeOf(name);
    if (!type) throw FileError(UnknownFigureTypeMessage(name));
    // One PNG among the figures is enough to apply the pixel limit below; SVG and PDF alone skip
    // it.
    png = png || type == FigureType::Png;
  }
  // A PNG file of a size the memory of an ordinary machine can hold.
  const auto [width, height] = FigurePixelSize(cl.Settings.figure);
  // Multiplied as double because the product can exceed a 32-bit int: 50000 x 50000 is
  // 2,500,000,000.
  if (png && double(width) * height > MaxFigurePixels) {
    throw FileError("A PNG figure of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large (at most 100 million); use a smaller "
                    "-plotsize or -plotdpi, or an SVG or PDF file.");
  }
}

}  // namespace quellon
