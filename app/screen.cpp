#include "app/screen.h"

#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

bool ScreenOpens(ScreenProbe probe, std::string& reason) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  (void)probe;
  (void)reason;
  return true;
#else
  int fds[2];
  if (::pipe(fds) != 0) {
    reason = "no pipe for the screen test";
    return false;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    reason = "no process for the screen test";
    return false;
  }
  if (child == 0) {
    // The toolkit's own lines about a failing platform go nowhere; the reason comes
    // through the pipe.
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    ::_exit(probe(fds[1]) == 0 ? 0 : 3);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() < 4096) text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  reason = text.empty() ? "the platform plugin could not be started" : text;
  return false;
#endif
}

}  // namespace quellon
