// The library's thin WebAssembly shim: the page runs the batch run itself (the same option
// scan, import, analysis and output files as `quellon DATA RESULTS [options]`), with the data
// file's bytes given from memory and every output file kept in memory. Texts cross through
// memory the caller allocates with malloc and frees; a handle holds one run until quellon_free.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_host.h"
#include "app/headless_run.h"
#include "app/outcome.h"
#include "app/text_file.h"
#include "quellon/figures.h"
#include "quellon/import_guess.h"
#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "quellon/options.h"
#include "quellon/report.h"
#include "quellon/table_files.h"
#include "quellon/table_formats.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#define QUELLON_EXPORT EMSCRIPTEN_KEEPALIVE
// A long computation's progress, handed to the page's worker (Module.onProgress).
EM_JS(void, quellon_progress, (double done, double total), {
  if (Module.onProgress) Module.onProgress(done, total);
});
#else
#define QUELLON_EXPORT
static void quellon_progress(double, double) {}
#endif

namespace {

using quellon::ShortestDouble;

// The batch run's host with files in memory: the data file is the bytes given, whatever its
// name; messages and notes are the lines the batch run writes on standard error.
class PageHost : public quellon::HeadlessHost {
 public:
  explicit PageHost(std::string input) : HeadlessHost(nullptr), input_(std::move(input)) {}
  // Several files (dropped together, or a folder opened), by their paths: the data file
  // names a folder of them or a pattern.
  explicit PageHost(const std::map<std::string, std::string>* files)
      : HeadlessHost(nullptr), inputs_(files) {}
  void ShowMessage(std::string_view text) override {
    messages.append(text);
    messages += '\n';
  }
  void LoadDataFile(const std::string&) override { SetDataBytes(input_); }
  std::string DataFileBytes(const std::string& name) override {
    if (inputs_ == nullptr) return input_;
    const auto it = inputs_->find(name);
    if (it == inputs_->end())
      throw quellon::FileError("Unable to open file " + quellon::Quoted(name));
    return it->second;
  }
  std::optional<quellon::TableFileSet> DataFileSet(const std::string& name) override {
    if (inputs_ == nullptr) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : *inputs_) paths.push_back(path);
    return quellon::ValueOf(quellon::TableFilesAmong(name, paths));
  }
  void SaveResultsFile(const std::string& fileName) override {
    files[fileName] = Results().FileBytes();
  }
  void SaveFile(const std::string& fileName, const std::string& bytes) override {
    files[fileName] = bytes;
  }
  // The page names its output files itself, each its own and none the data file.
  void CheckOutputs(const quellon::CommandLineState&, const std::vector<std::string>&) override {}
  // The page's only file is the data it was given.
  bool FileExists(const std::string&) const override { return false; }
  // The page hears of a long test's progress.
  void ExecuteWork(const std::function<void(const quellon::Settings&)>& work,
                   const quellon::Settings& settings) override {
    quellon::Settings reported = settings;
    reported.progress = [](long long done, long long total) {
      quellon_progress(static_cast<double>(done), static_cast<double>(total));
      return true;
    };
    work(reported);
  }

  std::string messages;
  std::map<std::string, std::string> files;

 private:
  std::string input_;
  const std::map<std::string, std::string>* inputs_ = nullptr;
};

struct Run {
  int exitCode = 0;
  std::string messages;
  std::map<std::string, std::string> files;
  bool analysed = false;
  quellon::AnalysisResult result;
  std::string text;  // the last text handed out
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

std::string JsonList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + Json(texts[i]);
  return out + ']';
}

std::string Points(const std::vector<quellon::FigurePoint>& points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    out += '[' + ShortestDouble(points[i].x) + ',' + ShortestDouble(points[i].y) + ']';
  }
  return out + ']';
}

std::string Axis(const quellon::AxisRange& axis) {
  std::string out = "{\"min\":" + ShortestDouble(axis.min) +
                    ",\"max\":" + ShortestDouble(axis.max) +
                    ",\"step\":" + ShortestDouble(axis.step) + ",\"ticks\":[";
  for (std::size_t i = 0; i < axis.ticks.size(); ++i)
    out += (i ? "," : "") + ShortestDouble(axis.ticks[i]);
  return out + "]}";
}

std::string Numbers(const std::vector<double>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + ShortestDouble(values[i]);
  return out + ']';
}

// The figure of the kind ("cdf", "capacity", "vertical") for the group (subject 0) or one
// subject, as JSON for the page's SVG; "null" where the run has none. The same figure models
// as the window's.
std::string FigureOf(const Run& run, std::string_view kind, int subject) {
  if (!run.analysed) return "null";
  if (kind == "cdf") {
    const quellon::FigureModel m = quellon::BuildFigure(run.result, subject);
    if (m.empty) return "null";
    std::string out = "{\"title\":" + Json(m.title) + ",\"curves\":[";
    for (std::size_t c = 0; c < m.curves.size(); ++c) {
      out += (c ? "," : "") + std::string("{\"name\":") + Json(m.curves[c].name) +
             ",\"points\":" + Points(m.curves[c].points) + '}';
    }
    out += "],\"shaded\":[";
    for (std::size_t b = 0; b < m.shaded.size(); ++b)
      out += (b ? "," : "") + Points(m.shaded[b].polygon);
    return out + "],\"marks\":" + Points(m.marks) + ",\"x\":" + Axis(m.x) + ",\"y\":" + Axis(m.y) +
           '}';
  }
  if (kind == "capacity") {
    const quellon::CapacityFigure m = quellon::BuildCapacityFigure(run.result, subject);
    if (m.empty) return "null";
    std::string out = "{\"title\":" + Json(m.title) + ",\"subjects\":[";
    for (std::size_t c = 0; c < m.subjects.size(); ++c)
      out += (c ? "," : "") + Points(m.subjects[c]);
    return out + "],\"highlighted\":" + std::to_string(m.highlighted) + ",\"x\":" + Axis(m.x) +
           ",\"yMin\":" + ShortestDouble(m.yMin) + ",\"yMax\":" + ShortestDouble(m.yMax) +
           ",\"yTicks\":" + Numbers(m.yTicks) + '}';
  }
  if (kind == "vertical") {
    const quellon::VerticalFigure m = quellon::BuildVerticalFigure(run.result, subject);
    if (m.empty) return "null";
    return "{\"title\":" + Json(m.title) + ",\"group\":" + Points(m.group) +
           ",\"subject\":" + Points(m.subject) + ",\"marks\":" + Points(m.marks) +
           ",\"x\":" + Axis(m.x) + ",\"y\":" + Axis(m.y) + '}';
  }
  return "null";
}

// Splits a text at the character (parameters at line feeds).
std::vector<std::string> Split(std::string_view text, char at) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(at, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Runs the batch run with the page's files; the run's handle.
Run* RunOnPage(const char* params, PageHost& host) {
  auto* run = new Run;
  std::optional<quellon::AnalysisResult> analysed;
  run->exitCode =
      quellon::RunBatch(Split(params, '\n'), quellon::Regional{}, host, stdout, {}, &analysed);
  run->messages = std::move(host.messages);
  run->files = std::move(host.files);
  // The run's result is kept: the figures are drawn from it.
  run->analysed = analysed.has_value() && run->exitCode == 0;
  if (run->analysed) run->result = std::move(*analysed);
  return run;
}

char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

extern "C" {

// Runs `quellon PARAMS`: `params` holds the parameters one per line, the first naming the
// data file (whose bytes are `input`, `length` of them) and the second the results file.
// Returns a handle for quellon_exit_code, quellon_messages, quellon_file and quellon_figure.
QUELLON_EXPORT void* quellon_run(const char* params, const char* input, int length) {
  PageHost host(std::string(input, static_cast<std::size_t>(length)));
  return RunOnPage(params, host);
}

// Several data files for quellon_run_files: a set made by quellon_files_new, each file added
// by its path ("data/P01.csv"), freed by quellon_files_free.
QUELLON_EXPORT void* quellon_files_new() {
  return new std::map<std::string, std::string>;
}
QUELLON_EXPORT void quellon_files_add(void* files, const char* name, const char* data, int length) {
  (*static_cast<std::map<std::string, std::string>*>(files))[name] =
      std::string(data, static_cast<std::size_t>(length));
}
QUELLON_EXPORT void quellon_files_free(void* files) {
  delete static_cast<std::map<std::string, std::string>*>(files);
}
// Runs `quellon PARAMS` on several files: the first parameter names a folder of them or a
// pattern of their paths. A handle as quellon_run's.
QUELLON_EXPORT void* quellon_run_files(const char* params, void* files) {
  PageHost host(static_cast<const std::map<std::string, std::string>*>(files));
  return RunOnPage(params, host);
}

QUELLON_EXPORT int quellon_exit_code(void* handle) {
  return static_cast<Run*>(handle)->exitCode;
}
// The lines the batch run writes on standard error.
QUELLON_EXPORT const char* quellon_messages(void* handle) {
  return static_cast<Run*>(handle)->messages.c_str();
}
// An output file of the run by the name the parameters gave it; null when it was not written.
QUELLON_EXPORT const char* quellon_file(void* handle, const char* name) {
  auto* run = static_cast<Run*>(handle);
  const auto it = run->files.find(name);
  return it == run->files.end() ? nullptr : it->second.c_str();
}
QUELLON_EXPORT int quellon_file_size(void* handle, const char* name) {
  auto* run = static_cast<Run*>(handle);
  const auto it = run->files.find(name);
  return it == run->files.end() ? -1 : static_cast<int>(it->second.size());
}
// A figure of the run as JSON: `kind` "cdf", "capacity" or "vertical", for the group
// (subject 0) or one subject; "null" where there is none.
QUELLON_EXPORT const char* quellon_figure(void* handle, const char* kind, int subject) {
  auto* run = static_cast<Run*>(handle);
  run->text = FigureOf(*run, kind, subject);
  return run->text.c_str();
}
// The subjects' labels (from a trial table) or numbers, as a JSON list.
QUELLON_EXPORT const char* quellon_subjects(void* handle) {
  auto* run = static_cast<Run*>(handle);
  std::vector<std::string> labels;
  if (run->analysed) {
    for (int s = 1; s <= run->result.SubjectCount(); ++s) {
      const auto i = static_cast<std::size_t>(s - 1);
      labels.push_back(i < run->result.labels.size() ? run->result.labels[i] : std::to_string(s));
    }
  }
  run->text = JsonList(labels);
  return run->text.c_str();
}
QUELLON_EXPORT void quellon_free(void* handle) {
  delete static_cast<Run*>(handle);
}

}  // extern "C"

namespace {

// The import's preview: the first file from its header row (found by the choices' columns
// when lines to skip are guessed), and the counts of the whole table.
char* TablePreview(
    std::string_view firstBytes, const std::string& firstName, const std::string& name,
    const char* choices, int guess,
    const std::function<quellon::TrialImport(const quellon::ImportSettings&)>& importTable) {
  // The choices go through the batch run's own option scan.
  std::vector<std::string> params = {name, "results.txt"};
  for (std::string& p : Split(choices, '\n')) params.push_back(std::move(p));
  quellon::CommandLineState cl;
  // Bad values come back as the option errors below; the scan's other messages are the run's.
  quellon::ScanCommandLine(
      params, quellon::Regional{}, cl, [](std::string_view) {},
      [](const std::string&) { return false; });
  quellon::ImportSettings s = cl.Settings.import;
  quellon::TableText table;
  const bool named = !s.columns.empty();  // a table without a header row (-columns)
  try {
    if (named) {
      table = quellon::WithColumnNames(quellon::ValueOf(quellon::ReadAnyTable(
                                           firstBytes, firstName, s.sheet,
                                           s.skipRows == quellon::GuessSkipRows ? 0 : s.skipRows)),
                                       s.columns);
    } else {
      table = quellon::ValueOf(quellon::ReadAnyTable(firstBytes, firstName, s.sheet, s.skipRows));
      // The header row found by the chosen columns, else by a column that looks like RTs.
      if (s.skipRows == quellon::GuessSkipRows && !quellon::FindHeaderByColumns(table, s))
        quellon::FindHeaderByGuess(table);
    }
  } catch (const std::exception&) {
    // A file that is no table: the counts say why.
    table = quellon::TableTextFrom({}, "nothing readable", s.skipRows);
  }
  std::vector<std::string> header;
  std::string rows = "[";
  try {
    header = quellon::TableHeader(table);
    quellon::TableReader reader(table);
    std::vector<std::string_view> fields;
    reader.Next(fields);
    for (int row = 0; row < 20 && reader.Next(fields); ++row) {
      std::vector<std::string> cells(fields.begin(), fields.end());
      if (cells.size() > header.size()) cells.resize(header.size());
      rows += (row ? "," : "") + std::string("{\"row\":") + std::to_string(reader.Row()) +
              ",\"cells\":" + JsonList(cells) + '}';
    }
  } catch (const std::exception&) {
    // The counts say what is wrong with the table.
  }
  rows += ']';
  if (guess != 0) s = quellon::GuessImportSettings(table, s);
  std::vector<std::string> values;
  try {
    values = quellon::DistinctValues(table, s.conditionColumn);
  } catch (const std::exception&) {
  }
  if (guess == 0) {
    // A choice left empty is guessed: the values after a change of the condition column, the
    // unit after a change of the RT column.
    s.conditionValues = quellon::ChooseConditionValues(values, s.conditionValues);
    if (!cl.Settings.rtUnitGiven)
      s.rtUnit = quellon::GuessSeconds(table, s.rtColumn) ? quellon::RtUnit::Seconds
                                                          : quellon::RtUnit::Milliseconds;
  }
  // A workbook's sheets, and the SOAs an SOA column holds in the XY rows (of all SOAs: the
  // chosen SOA's import may fail, and the SOAs are still offered).
  std::vector<std::string> sheets, soas;
  try {
    if (quellon::IsZipArchive(firstBytes) && !quellon::ZipArchiveKind(firstBytes))
      sheets = quellon::ValueOf(quellon::WorkbookSheetNames(firstBytes, firstName));
  } catch (const std::exception&) {
  }
  if (!s.soaColumn.empty() && cl.OptionValueErrors.empty()) {
    quellon::ImportSettings all = s;
    all.soa.reset();
    try {
      for (const double soa : importTable(all).soas) soas.push_back(ShortestDouble(soa));
    } catch (const std::exception&) {
    }
  }
  std::string counts;
  bool importable = false;
  if (!cl.OptionValueErrors.empty()) {
    counts = cl.OptionValueErrors.front();
  } else {
    try {
      const quellon::TrialImport t = importTable(s);
      counts = quellon::ImportCountsText(t, s);
      importable = true;
    } catch (const std::exception& e) {
      counts = quellon::MessageFor(e, firstName);
    }
  }
  std::string out = "{\"file\":" + Json(firstName) + ",\"encoding\":" + Json(table.encoding) +
                    ",\"skippedLines\":" + std::to_string(table.skippedLines + (named ? 1 : 0)) +
                    ",\"named\":" + (named ? "true" : "false") + ",\"header\":" + JsonList(header) +
                    ",\"rows\":" + rows + ",\"subject\":" + Json(s.subjectColumn) +
                    ",\"condition\":" + Json(s.conditionColumn) + ",\"rt\":" + Json(s.rtColumn) +
                    ",\"conditions\":" +
                    JsonList({s.conditionValues[0], s.conditionValues[1], s.conditionValues[2]}) +
                    ",\"unit\":\"" + quellon::RtUnitName(s.rtUnit) + "\"" +
                    ",\"values\":" + JsonList(values) + ",\"sheets\":" + JsonList(sheets) +
                    ",\"soas\":" + JsonList(soas) + ",\"counts\":" + Json(counts) +
                    ",\"importable\":" + (importable ? "true" : "false") + '}';
  return Copy(out);
}

}  // namespace

extern "C" {

// The option table as JSON (a malloc'd text): the page's controls are checked against it.
QUELLON_EXPORT char* quellon_options() {
  return Copy(quellon::OptionsJson());
}

// What the import dialog shows of a trial table with these choices: the encoding, the lines
// skipped, the header, the first 20 rows with their row numbers, the choices (guessed where
// `guess` is 1 or a choice is empty: columns, condition values, unit), the condition
// column's values, a workbook's sheets, the SOAs of the SOA column, and the live counts (or
// why the table cannot be imported). `choices` are the table options of the batch run, one
// parameter per line (-table S C RT, -conditions, -rtunit, -rtrange, -keep, -drop, -catch,
// -skiprows, -decimal, -sheet, -soacolumn, -soa, -columns). A malloc'd JSON text.
QUELLON_EXPORT char* quellon_table_preview(const char* input, int length, const char* name,
                                           const char* choices, int guess) {
  const std::string bytes(input, static_cast<std::size_t>(length));
  return TablePreview(bytes, name, name, choices, guess, [&](const quellon::ImportSettings& s) {
    return quellon::ValueOf(quellon::ImportTrialTable(bytes, s, name, quellon::Regional{}, false));
  });
}

// The same for a table of several files (a set of quellon_files_new): `name` is the folder
// (or pattern) the data file parameter names; the preview shows the first of its files.
QUELLON_EXPORT char* quellon_table_preview_files(void* files, const char* name, const char* choices,
                                                 int guess) {
  const auto& all = *static_cast<const std::map<std::string, std::string>*>(files);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : all) paths.push_back(path);
  std::optional<quellon::TableFileSet> set;
  try {
    set = quellon::ValueOf(quellon::TableFilesAmong(name, paths));
  } catch (const std::exception& e) {
    return Copy("{\"error\":" + Json(quellon::MessageFor(e, name)) + "}");
  }
  if (!set) return Copy("{\"error\":\"No table files.\"}");
  std::vector<quellon::TableFile> tableFiles;
  for (const std::string& path : set->paths) tableFiles.push_back({path, all.at(path)});
  const std::string first = set->paths.front();
  return TablePreview(all.at(first), first, name, choices, guess,
                      [&](const quellon::ImportSettings& s) {
                        return quellon::ValueOf(
                            quellon::ImportTrialTables(tableFiles, s, quellon::Regional{}, false));
                      });
}

}  // extern "C"
