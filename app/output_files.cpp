#include "app/output_files.h"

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
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string FileExtension(const std::string& fileName) {
  const std::string base = BaseName(fileName);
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
  if (a.empty() || b.empty()) return false;
#if defined(_WIN32)
  return a == b;
#else
  struct stat sa {
  }, sb{};
  const bool aExists = ::stat(a.c_str(), &sa) == 0;
  const bool bExists = ::stat(b.c_str(), &sb) == 0;
  if (aExists != bExists) return false;
  if (aExists) {
    if (S_ISCHR(sa.st_mode) || S_ISCHR(sb.st_mode)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Where neither exists yet: the files their links lead to, in resolved folders.
  return AbsoluteName(FollowLinks(a)) == AbsoluteName(FollowLinks(b));
#endif
}

void CheckOutputFiles(const CommandLineState& cl, const std::vector<std::string>& dataFiles) {
  struct Output {
    bool given;
    const std::string& name;
    const char* what;
    const char* asOther;  // how a later output names this one
  };
  const std::vector<Output> outputs = {
      {true, cl.OutputFileName, "results file", "the results file"},
      {cl.CsvGiven, cl.CsvFileName, "CSV file", "the CSV file"},
      {cl.PlotGiven, cl.PlotFileName, "figure file", "the figure file"},
      {cl.CapacityPlotGiven, cl.CapacityPlotFileName, "capacity figure file",
       "the capacity figure file"},
      {cl.SaveDataGiven, cl.SaveDataFileName, "saved data file", "the saved data file"},
      {cl.SummaryGiven, cl.SummaryFileName, "summary file", "the summary file"},
      {cl.VerticalCsvGiven, cl.VerticalCsvFileName, "vertical test's CSV file",
       "the vertical test's CSV file"},
      {cl.SingleCsvGiven, cl.SingleCsvFileName, "single-participant test's CSV file",
       "the single-participant test's CSV file"},
      {cl.AreaCsvGiven, cl.AreaCsvFileName, "violation area's CSV file",
       "the violation area's CSV file"},
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const Output& out = outputs[i];
    if (!out.given) continue;
    const std::string subject = std::string("The ") + out.what + " " + Quoted(out.name);
    if (SameFile(out.name, cl.InputFileName)) throw FileError(subject + " is the data file.");
    for (const std::string& data : dataFiles)
      if (SameFile(out.name, data)) throw FileError(subject + " is one of the data files.");
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[j].given && SameFile(out.name, outputs[j].name))
        throw FileError(subject + " is also " + outputs[j].asOther + ".");
    }
  }
  if (cl.PlotGiven && !FigureTypeOf(cl.PlotFileName))
    throw FileError(UnknownFigureTypeMessage(cl.PlotFileName));
  if (cl.CapacityPlotGiven && !FigureTypeOf(cl.CapacityPlotFileName))
    throw FileError(UnknownFigureTypeMessage(cl.CapacityPlotFileName));
  // A PNG file of a size the memory of an ordinary machine can hold.
  const auto [width, height] = FigurePixelSize(cl.Figure);
  const bool png =
      (cl.PlotGiven && FigureTypeOf(cl.PlotFileName) == FigureType::Png) ||
      (cl.CapacityPlotGiven && FigureTypeOf(cl.CapacityPlotFileName) == FigureType::Png);
  if (png && double(width) * height > MaxFigurePixels) {
    throw FileError("A PNG figure of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large (at most 100 million); use a smaller "
                    "-plotsize or -plotdpi, or an SVG or PDF file.");
  }
}

}  // namespace quellon
