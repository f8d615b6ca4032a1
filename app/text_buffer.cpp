/*
 * Splits file text into lines held without their breaks and joins them again with CR LF; a flag
 * beside the lines records whether a break follows the last one.
 */
#include "app/text_buffer.h"

namespace quellon {

void TextBuffer::Clear() {
  lines_.clear();
  endsWithBreak_ = false;
}

void TextBuffer::Append(std::string_view line) {
  lines_.emplace_back(line);
  endsWithBreak_ = true;
}

void TextBuffer::Append(std::vector<std::string>&& lines) {
  // Leaves the flag alone: set on an empty buffer, it would make FileBytes write a lone CR LF.
  if (lines.empty()) return;
  if (lines_.empty()) {
    lines_ = std::move(lines);
  } else {
    lines_.reserve(lines_.size() + lines.size());
    for (std::string& line : lines) lines_.push_back(std::move(line));
  }
  endsWithBreak_ = true;
}

void TextBuffer::SetFromFileBytes(std::string_view bytes) {
  Clear();
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines_.emplace_back(bytes.substr(start, i - start));
    // Takes CR LF as one break, so "a\r\nb" gives two lines, not three.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) {
    lines_.emplace_back(bytes.substr(start));
  } else {
    // A lone line break gives one empty line and true; empty input gives no lines and false.
    endsWithBreak_ = !lines_.empty();
  }
}

std::string TextBuffer::FileBytes() const {
  std::string out;
  size_t total = 0;
  for (const std::string& line : lines_) total += line.size() + 2;
  out.reserve(total);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines_[i];
  }
  if (endsWithBreak_) out += "\r\n";
  return out;
}

}  // namespace quellon
