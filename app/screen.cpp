#include "app/screen.h"

#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace quellon {

bool HasScreen() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return true;
#else
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (const char* platform = std::getenv("QT_QPA_PLATFORM")) {
    if (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0) {
      return false;
    }
  }
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

}  // namespace quellon
