// A text used as an ordered list of lines, as the data and result boxes hold it: the line
// count ignores one final line break, appending adds a line of its own, loading takes
// CR LF, LF and CR as breaks, saving writes CR LF between lines and after the last one only
// where the text ends with a break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellon {

class TextBuffer {
 public:
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int index) const { return lines_[index]; }
  bool EndsWithBreak() const { return endsWithBreak_; }

  void Clear();
  void Append(std::string_view line);
  // Appends the lines, taken as they are.
  void Append(std::vector<std::string>&& lines);
  // Replaces the text with file contents; a leading UTF-8 byte-order mark is dropped.
  void SetFromFileBytes(std::string_view bytes);
  // The text as a file holds it.
  std::string FileBytes() const;

 private:
  std::vector<std::string> lines_;
  bool endsWithBreak_ = false;
};

}  // namespace quellon
