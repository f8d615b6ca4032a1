#include "app/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quellon {

bool HasScreen() {
#if defined(_WIN32) || defined(__APPLE__)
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

#if !defined(_WIN32) && !defined(__APPLE__)
namespace {

// The common case, tested in this process at the cost of one connection: the toolkit will
// use X11 and an X server answers at DISPLAY. The test uses the library the toolkit's X11
// plugin connects with, so display names and authorisation are read the same way.
bool X11ScreenAnswers() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::strcmp(platform, "xcb") != 0) return false;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool answers = false;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    if (void* connection = connect(nullptr, nullptr)) {
      answers = hasError(connection) == 0;
      disconnect(connection);
    }
  }
  ::dlclose(xcb);
  return answers;
}

}  // namespace
#endif

bool ScreenOpens(ScreenProbe probe, std::string& reason) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)probe;
  (void)reason;
  return true;
#else
  if (X11ScreenAnswers()) return true;
  // Any other case (no X server, Wayland, another platform): the toolkit itself tries, in a
  // child process.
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
