#include "readers/available_memory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace quellon {

#if defined(__linux__)

namespace {

// The number after `key` in a file of "key value" lines (/proc/meminfo, /proc/self/status).
std::optional<std::uint64_t> Field(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::istringstream rest(line.substr(key.size()));
    std::uint64_t value = 0;
    if (rest >> value) return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Number(const std::string& file) {
  std::ifstream in(file);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;  // "max", or no such file
}

// What a limit on the process leaves: the limit less what is in use.
void Limit(std::optional<std::uint64_t>& left, int resource, const char* inUse) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  const std::uint64_t used = Field("/proc/self/status", inUse).value_or(0) * 1024;
  const std::uint64_t rest = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
  left = left ? std::min(*left, rest) : rest;
}

}  // namespace

std::optional<std::uint64_t> AvailableMemoryBytes() {
  std::optional<std::uint64_t> left;
  if (const auto free = Field("/proc/meminfo", "MemAvailable:")) left = *free * 1024;
  Limit(left, RLIMIT_AS, "VmSize:");
  Limit(left, RLIMIT_DATA, "VmData:");
  // The control group's limit (cgroup v2: "0::/path" in /proc/self/cgroup).
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (line.compare(0, 3, "0::") != 0) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    const auto max = Number(folder + "/memory.max");
    const auto current = Number(folder + "/memory.current");
    if (max && current) {
      const std::uint64_t rest = *max > *current ? *max - *current : 0;
      left = left ? std::min(*left, rest) : rest;
    }
  }
  return left;
}

#else

std::optional<std::uint64_t> AvailableMemoryBytes() {
  return std::nullopt;
}

#endif

}  // namespace quellon
