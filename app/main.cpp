#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/regional.h"
#include "engine/run_state.h"

namespace {

// The run state of the whole program: created once, overwritten by every run.
quellon::RunState g_runState;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  g_runState.Separators = quellon::SystemRegional();
  return quellon::RunHeadless(params, g_runState, stdout, stderr);
}
