// Whether windows can be shown, from the environment alone, so that a run without a screen
// never loads the GUI toolkit.
#pragma once

#include <string>

namespace quellon {

// On X11 and Wayland systems: DISPLAY or WAYLAND_DISPLAY is set and the platform plugin is
// not one that draws nowhere (offscreen, minimal). Elsewhere there is always a screen.
bool HasScreen();

// Whether the screen HasScreen names can really be opened. An X server that answers at
// DISPLAY is enough; otherwise `probe` (the desktop module's quellon_probe_screen) opens the
// screen in a child process, so a screen that fails ends only that process. When it cannot,
// `reason` says why.
using ScreenProbe = int (*)(int reasonFd);
bool ScreenOpens(ScreenProbe probe, std::string& reason);

}  // namespace quellon
