// The floor of a data-file run: read the file once and parse every number, nothing else.
// The program's batch run does this and the analysis; the ratio of the two times is what the
// analysis and the report cost on top of reading.   floor_numbers FILE [huge]
// (huge: the file's buffer in huge pages, as the program reads it)
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "read_whole_file.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  auto file = ReadWholeFile(argv[1], argc == 3 && std::string_view(argv[2]) == "huge");
  if (!file) return 1;
  const std::unique_ptr<char[]>& bytes = file->first;
  const std::size_t size = file->second;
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
