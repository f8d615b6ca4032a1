#include "app/command_line.h"

#include "engine/text_to_number.h"

namespace quellon {

void ScanCommandLine(const std::vector<std::string>& params, RunState& state, CommandLineState& cl,
                     const std::function<void(std::string_view)>& showMessage) {
  state.ShowWarnings = true;
  cl.ShowCmdHelpPending = false;
  cl.PctsGiven = false;
  cl.PlotGiven = false;
  cl.PermutationGiven = false;
  cl.Permutation = PermutationSettings{};
  cl.CsvGiven = false;
  cl.ParamError = false;
  state.CommandLineMode = params.size() >= 2;

  auto showIllegalParams = [&] {
    showMessage(IllegalParamsMessage);
    cl.ParamError = true;
    cl.ShowCmdHelpPending = true;
  };
  // Parameters are numbered from 1; beyond the last one reads as an empty text.
  auto param = [&](size_t i) -> std::string {
    return i >= 1 && i <= params.size() ? params[i - 1] : std::string();
  };

  if (params.size() == 1) showIllegalParams();
  if (!state.CommandLineMode) return;

  cl.InputFileName = param(1);
  cl.OutputFileName = param(2);
  for (size_t i = 3; i <= params.size(); ++i) {
    const std::string& p = params[i - 1];
    if (p == "-skipwarnings") state.ShowWarnings = false;
    if (p == "-soas") {
      if (auto v = TryTextToReal(param(i + 1), state.Separators))
        state.SOAX = *v;
      else
        showIllegalParams();
      if (auto v = TryTextToReal(param(i + 2), state.Separators))
        state.SOAY = *v;
      else
        showIllegalParams();
    }
    if (p == "-pcts" || p == "-percentiles" || p == "-npcts") {
      cl.PctsGiven = true;
      cl.PctsText = param(i + 1);
    }
    if (p == "-plot") {
      cl.PlotGiven = true;
      cl.PlotFileName = param(i + 1);
    }
    if (p == "-permutations") {
      const auto k = TryTextToInt(param(i + 1));
      if (k && *k >= 1) {
        cl.PermutationGiven = true;
        cl.Permutation.Permutations = *k;
      } else {
        showIllegalParams();
      }
    }
    if (p == "-permrange") {
      if (auto v = TryTextToReal(param(i + 1), state.Separators))
        cl.Permutation.Low = *v;
      else
        showIllegalParams();
      if (auto v = TryTextToReal(param(i + 2), state.Separators))
        cl.Permutation.High = *v;
      else
        showIllegalParams();
    }
    if (p == "-seed") {
      if (auto v = TryTextToUInt64(param(i + 1)))
        cl.Permutation.Seed = *v;
      else
        showIllegalParams();
    }
    if (p == "-csv") {
      cl.CsvGiven = true;
      cl.CsvFileName = param(i + 1);
    }
  }
}

}  // namespace quellon
