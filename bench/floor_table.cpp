// The floor of a trial-table run: read the CSV once, split every row into its cells and parse
// the RT cell, nothing else.   floor_table FILE RT_COLUMN_INDEX [huge]
// (huge: the file's buffer in huge pages, as the program reads it)
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "read_whole_file.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const int rtColumn = std::atoi(argv[2]);
  auto file = ReadWholeFile(argv[1], argc == 4 && std::string_view(argv[3]) == "huge");
  if (!file) return 1;
  const std::unique_ptr<char[]>& bytes = file->first;
  const std::size_t size = file->second;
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
