// The floor of a trial-table run: read the CSV once, split every row into its cells and parse
// the RT cell, nothing else.   floor_table FILE RT_COLUMN_INDEX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int rtColumn = std::atoi(argv[2]);
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return 1;
  const auto size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.get() + got, size - got);
    if (n <= 0) return 1;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  const char* p = bytes.get();
  const char* const end = p + size;
  while (p < end && *p != '\n') ++p;  // the header
  double sum = 0;
  long long rows = 0;
  while (p < end) {
    ++p;
    if (p >= end) break;
    int column = 0;
    const char* cell = p;
    for (; p < end && *p != '\n'; ++p) {
      if (*p != ',') continue;
      if (column == rtColumn) {
        double v = 0;
        std::from_chars(cell, p, v);
        sum += v;
      }
      ++column;
      cell = p + 1;
    }
    if (column == rtColumn) {
      double v = 0;
      std::from_chars(cell, p, v);
      sum += v;
    }
    ++rows;
  }
  std::printf("%lld rows, sum %.17g\n", rows, sum);
  return 0;
}
