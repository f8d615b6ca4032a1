// Whether windows can be shown, from the environment alone, so that a run without a screen
// never loads the GUI toolkit.
#pragma once

namespace quellon {

// On X11 and Wayland systems: DISPLAY or WAYLAND_DISPLAY is set and the platform plugin is
// not one that draws nowhere (offscreen, minimal). Elsewhere there is always a screen.
bool HasScreen();

}  // namespace quellon
