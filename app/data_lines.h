// The data lines of a batch run, kept as the file's own bytes. Only the lines an analysis
// can read (500 subjects of three lines, and the line after) are indexed; the others are
// only counted, so a huge file costs its size once and is refused by the subject limit
// before any value is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quellon {

class DataLines {
 public:
  // Takes the file's bytes; a leading UTF-8 byte-order mark is skipped. Line breaks are
  // CR LF, LF or CR; one break at the very end adds no line.
  void SetFromFileBytes(std::string bytes);
  int LineCount() const { return count_; }
  std::string Line(int index) const { return std::string(LineView(index)); }
  // The line without its break, a view into the kept bytes.
  std::string_view LineView(int index) const;

 private:
  std::string bytes_;
  std::vector<std::size_t> starts_;  // of the indexed lines, then the end of the last one
  std::vector<std::size_t> ends_;    // where each indexed line's text ends
  int count_ = 0;
};

}  // namespace quellon
