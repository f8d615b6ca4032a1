// The floors' one way to read a file: its size from fstat, one buffer that is not zero-filled,
// read() until it is full. Nothing on failure. With `hugePages` the buffer asks for pages of
// 2 MB, as the program's does: the floor of a reader that does that too.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

inline std::optional<std::pair<std::unique_ptr<char[]>, std::size_t>> ReadWholeFile(
    const char* name, bool hugePages = false) {
  const int fd = ::open(name, O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  constexpr std::uintptr_t Huge = std::uintptr_t{1} << 21;
  const auto first = (reinterpret_cast<std::uintptr_t>(bytes.get()) + Huge - 1) & ~(Huge - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(bytes.get()) + size + 1) & ~(Huge - 1);
  if (hugePages && last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.get() + got, size - got);
    if (n <= 0) {
      ::close(fd);
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return std::pair{std::move(bytes), size};
}
