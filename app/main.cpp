#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/desktop_module.h"
#include "app/headless_run.h"
#include "app/regional.h"
#include "app/screen.h"

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "quellon";
  const std::vector<std::string> params(argv + 1, argv + argc);
  // The usage and the version are printed before anything else, with or without a screen.
  if (const auto request = quellon::InformationRequest(params))
    return quellon::PrintInformation(*request, stdout);
  const quellon::Regional separators = quellon::SystemRegional(program);
  auto runHeadless = [&] {
    return quellon::RunHeadless(
        params, separators, stdout, stderr, quellon::LazyFigureWriter(program),
        quellon::LazyPlanFigureWriter(program), quellon::LazyComparisonFigureWriter(program));
  };
  // Without a screen no window is opened and the toolkit is not loaded: a batch run prints
  // its messages on standard error instead; only a figure loads the drawing code. A build
  // without the windows always runs so.
  if (!QUELLON_GUI || !quellon::HasScreen()) {
    return runHeadless();
  }
  std::string error;
  QuellonRunDesktop runDesktop = quellon::LoadRunDesktop(program, error);
  if (runDesktop == nullptr) {
    std::fprintf(stderr, "Cannot open the windows: %s\n", error.c_str());
    return 2;
  }
  // A screen that is named but cannot be opened (no X server behind DISPLAY): a batch run
  // goes on without windows, interactive use ends with the reason.
  auto probe = quellon::LoadProbeScreen(program, error);
  std::string reason;
  if (probe != nullptr && !quellon::ScreenOpens(probe, reason)) {
    if (params.size() >= 2) {
      std::fputs("No screen could be opened; running without windows.\n", stderr);
      std::fflush(stderr);
      return runHeadless();
    }
    std::fprintf(stderr, "Cannot open the windows: %s\n", reason.c_str());
    return 2;
  }
  return runDesktop(program, &params, &separators);
}
