// The floor of a data-file run: read the file once and parse every number, nothing else.
// The program's batch run does this and the analysis; the ratio of the two times is what the
// analysis and the report cost on top of reading.   floor_numbers FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return 1;
  const auto size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size + 1]);  // not zero-filled
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.get() + got, size - got);
    if (n <= 0) return 1;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  const char* p = bytes.get();
  const char* const end = p + size;
  double sum = 0;
  long long count = 0;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    if (p == end) break;
    double v = 0;
    const auto [next, error] = std::from_chars(p, end, v);
    if (error != std::errc()) return 1;
    sum += v;
    ++count;
    p = next;
  }
  std::printf("%lld numbers, sum %.17g\n", count, sum);
  return 0;
}
