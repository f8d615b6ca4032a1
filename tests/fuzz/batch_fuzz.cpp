// libFuzzer target: one batch run per input, through the headless host, with its files in
// memory. An input is the option list (one parameter a line, from the third parameter on),
// an empty line, then the bytes of the data file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/headless_host.h"
#include "app/output_files.h"
#include "report/analysis_snapshot.h"
#include "report/capacity_figure.h"
#include "report/csv_export.h"
#include "report/figure_model.h"

namespace {

using namespace quellon;

// The headless host with the data file and the results file in memory.
class MemoryHost : public HeadlessHost {
 public:
  MemoryHost(std::FILE* messages, std::string_view data) : HeadlessHost(messages), data_(data) {}
  void LoadDataFile(const std::string&) override { SetDataBytes(std::string(data_)); }
  std::string DataFileBytes(const std::string&) override { return std::string(data_); }
  void SaveResultsFile(const std::string&) override { saved_ = Results().FileBytes(); }

 private:
  std::string_view data_;
  std::string saved_;
};

// The permutation test's count is the one input that only sets how long a run takes.
constexpr int MaxFuzzPermutations = 1000;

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

  // One run state for all runs, as in the window: its tables are overwritten by every run,
  // its settings start as in a fresh process.
  static RunState* state = new RunState();
  state->NPctiles = state->NSubjects = state->ErrorCode = state->DataLineIndex = 0;
  state->SOAX = state->SOAY = 0.0;
  state->DataFileName.clear();
  state->Permutation = PermutationResult{};
  CommandLineState cl;
  MemoryHost host(messages, data);
  ScanCommandLine(params, *state, cl, [&](std::string_view text) { host.ShowMessage(text); });
  // The CSV tables and the figures are made in memory below, never written to files.
  const bool csv = cl.CsvGiven || cl.SummaryGiven || cl.SaveDataGiven;
  const bool plot = cl.PlotGiven || cl.CapacityPlotGiven;
  if (cl.PlotGiven) (void)FigureTypeOf(cl.PlotFileName);
  cl.CsvGiven = cl.PlotGiven = cl.CapacityPlotGiven = cl.SummaryGiven = cl.SaveDataGiven = false;
  cl.Permutation.Permutations = std::min(cl.Permutation.Permutations, MaxFuzzPermutations);
  bool analysed = false;
  try {
    analysed = RunFromCommandLine(*state, cl, host);
  } catch (const ProcessExit&) {
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
  if (analysed && (csv || plot)) {
    const AnalysisSnapshot snapshot = TakeSnapshot(*state, "");
    if (csv) (void)ResultsCsv(snapshot);
    if (plot) {
      for (int subject = 0; subject <= std::min(snapshot.NSubjects(), 3); ++subject) {
        (void)BuildFigure(snapshot, subject);
        (void)BuildCapacityFigure(snapshot, subject);
      }
    }
  }
  return 0;
}
