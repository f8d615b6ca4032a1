// Start-up with a screen: the toolkit, the six windows and the message loop.
#pragma once

#include <string>
#include <vector>

#include "engine/run_state.h"

namespace quellon {

// True when windows can be shown: on X11 and Wayland systems DISPLAY or WAYLAND_DISPLAY is
// set and the platform plugin is not one that draws nowhere (offscreen, minimal).
bool HasScreen();

// Runs the program with its windows; returns the exit code of a normal end.
int RunDesktop(const char* programName, const std::vector<std::string>& params, RunState& state);

}  // namespace quellon
