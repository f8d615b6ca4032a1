// The library's thin WebAssembly shim: three-line data and the settings in, the report (the
// batch run's bytes), the messages and the CSV out. Large texts cross through memory the
// caller allocates with malloc and frees; a handle holds one analysis until quellon_free.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_run.h"
#include "engine/host.h"
#include "engine/run_state.h"
#include "engine/number_chars.h"
#include "report/csv_export.h"
#include "report/figure_model.h"
#include "report/results_report.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#define QUELLON_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define QUELLON_EXPORT
#endif

namespace {

// The data lines of a text: breaks are CR LF, LF or CR; one break at the end adds no line;
// a leading UTF-8 byte-order mark is skipped.
std::vector<std::string> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

// The analysis host of the page: no windows, messages collected in order, questions answered
// No, as the batch run without a screen answers them.
class PageHost : public quellon::Host {
 public:
  PageHost(std::vector<std::string> lines, std::string percentiles)
      : lines_(std::move(lines)), percentiles_(std::move(percentiles)) {}
  int DataLineCount() const override { return static_cast<int>(lines_.size()); }
  std::string DataLine(int index) const override {
    return index >= 0 && index < DataLineCount() ? lines_[static_cast<std::size_t>(index)]
                                                 : std::string();
  }
  std::string NPctilesText() const override { return percentiles_; }
  std::string SOA1Text() const override { return "0"; }
  std::string SOA2Text() const override { return "0"; }
  void ClearResults() override {}
  void AppendResult(std::string_view) override {}
  void ResultsCaretToStart() override {}
  void ShowMessage(std::string_view text) override { Add(text); }
  bool AskWarning(std::string_view text) override {
    Add(text);
    return false;
  }
  void ShowPercentilesError() override {}
  [[noreturn]] void EndProcess(int exitCode) override { throw Ended{exitCode}; }

  struct Ended {
    int exitCode;
  };
  std::string messages;

 private:
  void Add(std::string_view text) {
    messages.append(text);
    messages += '\n';
  }
  std::vector<std::string> lines_;
  std::string percentiles_;
};

struct Analysis {
  int status = 0;  // 0 analysed, 1 fatal data error, 2 failed
  std::string report, messages, csv, figure;
  quellon::AnalysisResult result;
};

// A JSON string literal.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string Points(const std::vector<quellon::FigurePoint>& points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    out += '[' + quellon::ShortestDouble(points[i].x) + ',' + quellon::ShortestDouble(points[i].y) + ']';
  }
  return out + ']';
}

std::string Axis(const quellon::AxisRange& axis) {
  std::string out = "{\"min\":" + quellon::ShortestDouble(axis.min) +
                    ",\"max\":" + quellon::ShortestDouble(axis.max) +
                    ",\"step\":" + quellon::ShortestDouble(axis.step) + ",\"ticks\":[";
  for (std::size_t i = 0; i < axis.ticks.size(); ++i)
    out += (i ? "," : "") + quellon::ShortestDouble(axis.ticks[i]);
  return out + "]}";
}

// The CDF figure's model (the group, or one subject) as JSON for the page's SVG.
std::string FigureJson(const quellon::FigureModel& m) {
  if (m.empty) return "null";
  std::string out = "{\"title\":" + Json(m.title) + ",\"curves\":[";
  for (std::size_t c = 0; c < m.curves.size(); ++c) {
    out += (c ? "," : "") + std::string("{\"name\":") + Json(m.curves[c].name) +
           ",\"points\":" + Points(m.curves[c].points) + '}';
  }
  out += "],\"shaded\":[";
  for (std::size_t b = 0; b < m.shaded.size(); ++b)
    out += (b ? "," : "") + Points(m.shaded[b].polygon);
  out += "],\"marks\":" + Points(m.marks) + ",\"x\":" + Axis(m.x) + ",\"y\":" + Axis(m.y) + '}';
  return out;
}

}  // namespace

extern "C" {

// Analyses `data` (UTF-8, three lines per subject) with `percentiles` points and the SOAs;
// flags: 1 skip the percentile warnings, 2 the Grice bound, 4 the capacity test, 8 the AND
// design, 16 the vertical test; permutations > 0 runs the permutation test with that count
// and seed. Returns a handle for quellon_report, quellon_messages, quellon_csv, quellon_status.
QUELLON_EXPORT void* quellon_analyze(const char* data, int percentiles, double soaX, double soaY,
                                     int flags, int permutations, double seed) {
  auto* analysis = new Analysis;
  auto state = std::make_unique<quellon::RunState>();
  state->CommandLineMode = true;
  state->SOAX = soaX;
  state->SOAY = soaY;
  state->ShowWarnings = (flags & 1) == 0;
  state->GriceWanted = (flags & 2) != 0;
  state->CapacityWanted = (flags & 4) != 0;
  state->CapacityAndDesign = (flags & 8) != 0;
  state->VerticalWanted = (flags & 16) != 0;
  quellon::PermutationSettings permutation;
  permutation.Permutations = permutations;
  permutation.Seed = static_cast<std::uint64_t>(seed);
  if (state->VerticalWanted) {
    if (permutations > 0) state->Vertical.Settings.Permutations = permutations;
    state->Vertical.Settings.Seed = permutation.Seed;
  }
  PageHost host(SplitLines(data), std::to_string(percentiles));
  try {
    if (quellon::PrepareAnalysis(*state, host)) {
      const quellon::AnalysisResult result =
          quellon::WriteResults(*state, host, permutations > 0 ? &permutation : nullptr);
      analysis->report = quellon::ReportText(result);
      analysis->csv = quellon::ResultsCsv(result);
      analysis->result = result;
    } else {
      analysis->status = 2;
      analysis->csv = quellon::CsvHeader();
    }
  } catch (const PageHost::Ended& ended) {
    analysis->status = ended.exitCode;
  } catch (const std::exception& e) {
    host.messages += e.what();
    host.messages += '\n';
    analysis->status = 2;
  }
  analysis->messages = std::move(host.messages);
  return analysis;
}

QUELLON_EXPORT const char* quellon_report(void* handle) {
  return static_cast<Analysis*>(handle)->report.c_str();
}
QUELLON_EXPORT const char* quellon_messages(void* handle) {
  return static_cast<Analysis*>(handle)->messages.c_str();
}
QUELLON_EXPORT const char* quellon_csv(void* handle) {
  return static_cast<Analysis*>(handle)->csv.c_str();
}
// The CDF figure of the group (subject 0) or of one subject, as JSON ("null" without one).
QUELLON_EXPORT const char* quellon_figure(void* handle, int subject) {
  auto* analysis = static_cast<Analysis*>(handle);
  analysis->figure = analysis->status == 0
                         ? FigureJson(quellon::BuildFigure(analysis->result, subject))
                         : std::string("null");
  return analysis->figure.c_str();
}

QUELLON_EXPORT int quellon_status(void* handle) {
  return static_cast<Analysis*>(handle)->status;
}
QUELLON_EXPORT void quellon_free(void* handle) {
  delete static_cast<Analysis*>(handle);
}

}  // extern "C"
