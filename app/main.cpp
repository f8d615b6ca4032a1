#include <cstdio>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/regional.h"
#include "engine/run_state.h"
#include "ui/desktop.h"
#include "ui/figure_painter.h"

namespace {

// The run state of the whole program: created once, overwritten by every run.
quellon::RunState g_runState;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> params(argv + 1, argv + argc);
  g_runState.Separators = quellon::SystemRegional();
  // Without a screen no window is opened and the toolkit is not started: a batch run
  // prints its messages on standard error instead.
  if (!quellon::HasScreen()) {
    return quellon::RunHeadless(params, g_runState, stdout, stderr, quellon::WriteGroupFigure);
  }
  return quellon::RunDesktop(argc > 0 ? argv[0] : "quellon", params, g_runState);
}
