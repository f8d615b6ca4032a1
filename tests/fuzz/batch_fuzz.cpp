// libFuzzer target: one batch run per input, through the headless host, with every file in
// memory, then the library's Analyze on the same data with the option values taken as they
// are (the library must refuse what the program's option scan would). An input is the option
// list (one parameter a line, from the third parameter on), an empty line, then the bytes of
// the data file.
//
// A failure is: a crash or sanitizer report, an exception that is not one of the program's
// own messages (a library's text such as "vector" must never reach a user), an exception out
// of Analyze, or a successful analysis with a number no true result has (a p outside (0, 1],
// a point or t that is not finite).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/headless_host.h"
#include "app/outcome.h"
#include "app/output_files.h"
#include "app/text_file.h"
#include "app/text_numbers.h"
#include "quellon/analysis.h"
#include "quellon/figures.h"
#include "quellon/report.h"
#include "quellon/result_tables.h"
#include "quellon/table_text.h"
#include "quellon/text_to_number.h"

namespace {

using namespace quellon;

// The headless host with the data file and every output file in memory: nothing the fuzzer
// names is ever created on disk.
class MemoryHost : public HeadlessHost {
 public:
  MemoryHost(std::FILE* messages, std::string_view data) : HeadlessHost(messages), data_(data) {}
  void LoadDataFile(const std::string&) override { SetDataBytes(std::string(data_)); }
  std::string DataFileBytes(const std::string&) override { return std::string(data_); }
  void SaveResultsFile(const std::string&) override { saved_ = Results().FileBytes(); }
  void SaveFile(const std::string& fileName, const std::string& bytes) override {
    files_[fileName] = bytes;
  }
  void CheckOutputs(const CommandLineState&, const std::vector<std::string>&) override {}
  bool FileExists(const std::string&) const override { return false; }

 private:
  std::string_view data_;
  std::string saved_;
  std::map<std::string, std::string> files_;
};

// The permutation tests' counts are the inputs that only set how long a run takes; so are
// the resamples, each of which tabulates a subject's samples again.
constexpr int MaxFuzzPermutations = 1000;
constexpr int MaxFuzzResamples = 100;
// A plan's studies per design multiply every test's work.
constexpr int MaxFuzzPlanStudies = 4;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// The value after `option` in the parameters, as the text it is.
const std::string* ValueAfter(const std::vector<std::string>& params, std::string_view option,
                              std::size_t k = 1) {
  const std::string* found = nullptr;
  for (std::size_t i = 2; i + k < params.size(); ++i)
    if (params[i] == option) found = &params[i + k];
  return found;
}

double RealOr(const std::string* text, double fallback) {
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const double v = std::strtod(text->c_str(), &end);
  return end == text->c_str() ? fallback : v;
}

int IntOr(const std::string* text, int fallback) {
  const double v = RealOr(text, fallback);
  return v >= -1e6 && v <= 1e9 ? static_cast<int>(v) : fallback;
}

// The study of the data lines, three per subject, values as strtod reads them (no checks:
// the library must make its own).
Study StudyOf(std::string_view data) {
  Study study;
  std::vector<std::vector<double>> lines;
  std::size_t start = 0;
  while (start < data.size() && lines.size() < 150) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string line(data.substr(start, end - start));
    start = end + 1;
    lines.emplace_back();
    const char* p = line.c_str();
    while (*p != '\0' && lines.back().size() < 2000) {
      char* next = nullptr;
      const double v = std::strtod(p, &next);
      if (next == p) {
        ++p;
        continue;
      }
      lines.back().push_back(v);
      p = next;
    }
  }
  for (std::size_t s = 0; s + 2 < lines.size(); s += 3)
    study.subjects.push_back({"", {lines[s]}, {lines[s + 1]}, {lines[s + 2]}, {}});
  return study;
}

void CheckProbability(double p, const char* what) {
  if (!(p > 0.0 && p <= 1.0)) Fail(what, std::to_string(p));
}

// The library on the data with the option values as given, unchecked.
void AnalyzeUnchecked(const std::vector<std::string>& params, std::string_view data) {
  Study study = StudyOf(data);
  if (study.subjects.empty()) return;
  Settings settings;
  settings.percentiles = IntOr(ValueAfter(params, "-pcts"), 10);
  settings.soaX = RealOr(ValueAfter(params, "-soas"), 0);
  settings.soaY = RealOr(ValueAfter(params, "-soas", 2), 0);
  settings.grice = std::find(params.begin(), params.end(), "-grice") != params.end();
  settings.capacity = std::find(params.begin(), params.end(), "-capacity") != params.end();
  if (const std::string* k = ValueAfter(params, "-permutations")) {
    PermutationSettings p;
    p.permutations = std::min(IntOr(k, 100), MaxFuzzPermutations);
    p.low = RealOr(ValueAfter(params, "-permrange"), 0);
    p.high = RealOr(ValueAfter(params, "-permrange", 2), 1);
    settings.permutation = p;
  }
  if (std::find(params.begin(), params.end(), "-vertical") != params.end()) {
    VerticalSettings v;
    v.low = RealOr(ValueAfter(params, "-vpoints"), v.low);
    v.high = RealOr(ValueAfter(params, "-vpoints", 2), v.high);
    v.step = RealOr(ValueAfter(params, "-vpoints", 3), v.step);
    v.permutations = std::min(IntOr(ValueAfter(params, "-permutations"), 100), MaxFuzzPermutations);
    settings.vertical = v;
  }
  if (std::find(params.begin(), params.end(), "-calibrated") != params.end()) {
    CalibratedSettings c;
    c.resamples = std::min(IntOr(ValueAfter(params, "-permutations"), 50), MaxFuzzResamples);
    c.low = RealOr(ValueAfter(params, "-permrange"), 0);
    c.high = RealOr(ValueAfter(params, "-permrange", 2), 1);
    settings.calibrated = c;
  }
  // Analyze promises never to throw: an exception here ends the fuzzer with a report.
  const AnalysisResult result = Analyze(study, settings);
  if (!result.ok) {
    if (result.failureCause.empty()) Fail("a failure without a cause", "");
    return;
  }
  for (std::size_t i = 0; i < result.pcts.size(); ++i) {
    const PointValues& m = result.means[i];
    for (double v : {m.x, m.y, m.xy, m.bound})
      if (!std::isfinite(v)) Fail("a mean that is not finite", std::to_string(v));
    if (!std::isfinite(result.tValues[i])) Fail("a t that is not finite", "");
    if (result.significant[i] && !(result.tValues[i] > 0)) Fail("a mark without a positive t", "");
  }
  const PermutationResult& perm = result.permutation;
  if (perm.ran) {
    CheckProbability(perm.overallP, "a family-wise p");
    for (std::size_t i = 0; i < perm.p.size(); ++i)
      if (perm.tested[i]) CheckProbability(perm.p[i], "a permutation p");
  }
  if (result.vertical.ran && result.vertical.signVectors > 0)
    for (double p : result.vertical.pFwer) CheckProbability(p, "a vertical p");
  const CalibratedResult& calibrated = result.calibrated;
  if (calibrated.ran) {
    CheckProbability(calibrated.overallP, "a calibrated family-wise p");
    for (std::size_t i = 0; i < calibrated.p.size(); ++i) {
      if (!calibrated.tested[i]) continue;
      CheckProbability(calibrated.p[i], "a calibrated p");
      if (!std::isfinite(calibrated.t[i]) || !std::isfinite(calibrated.bound[i]))
        Fail("a calibrated t or bound that is not finite", "");
    }
  }
  (void)ReportText(result);
  (void)ResultsCsv(result);
  (void)ResultTables(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static std::FILE* messages = std::fopen("/dev/null", "w");
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t split = input.find("\n\n");
  const std::string_view options = input.substr(0, std::min(split, input.size()));
  const std::string_view data = split == std::string_view::npos ? "" : input.substr(split + 2);

  std::vector<std::string> params = {"data.txt", "results.txt"};
  for (std::size_t start = 0; start < options.size();) {
    const std::size_t end = std::min(options.find('\n', start), options.size());
    params.emplace_back(options.substr(start, end - start));
    start = end + 1;
  }

  CommandLineState cl;
  MemoryHost host(messages, data);
  ScanCommandLine(
      params, Regional{}, cl, [&](std::string_view text) { host.ShowMessage(text); },
      [](const std::string&) { return false; });
  // The figures are made in memory below, never written to files.
  ResolvedSettings& settings = cl.Settings;
  const bool plot = settings.Writes("-plot") || settings.Writes("-capacityplot");
  if (settings.Writes("-plot")) (void)FigureTypeOf(settings.OutputFile("-plot"));
  settings.outputs.erase("-plot");
  settings.outputs.erase("-capacityplot");
  Settings& analysis = settings.analysis;
  if (analysis.permutation)
    analysis.permutation->permutations =
        std::min(analysis.permutation->permutations, MaxFuzzPermutations);
  if (analysis.vertical)
    analysis.vertical->permutations =
        std::min(analysis.vertical->permutations, MaxFuzzPermutations);
  if (analysis.calibrated)
    analysis.calibrated->resamples = std::min(analysis.calibrated->resamples, MaxFuzzResamples);
  if (analysis.single)
    analysis.single->resamples = std::min(analysis.single->resamples, MaxFuzzResamples);
  if (analysis.area)
    analysis.area->permutations = std::min(analysis.area->permutations, MaxFuzzPermutations);
  if (settings.plan) settings.plan->studies = std::min(settings.plan->studies, MaxFuzzPlanStudies);
  std::optional<AnalysisResult> analysed;
  try {
    analysed = RunFromCommandLine(cl, Regional{}, host);
  } catch (const ProcessExit&) {
  } catch (const OptionError&) {
  } catch (const FileError&) {
  } catch (const ConversionError&) {
  } catch (const DataError&) {
  } catch (const std::exception& e) {
    // Only the program's own messages may reach a user.
    Fail("an exception that is not the program's own message", e.what());
  }
  if (analysed && plot) {
    const AnalysisResult& snapshot = *analysed;
    for (int subject = 0; subject <= std::min(snapshot.SubjectCount(), 3); ++subject) {
      (void)BuildFigure(snapshot, subject);
      (void)BuildCapacityFigure(snapshot, subject);
    }
  }
  AnalyzeUnchecked(params, data);
  return 0;
}
