#include "app/data_lines.h"

#include <cstring>
#include <string_view>

#include "quellon/limits.h"

namespace quellon {

namespace {

// The analysis reads at most the lines of MaxSubjects subjects; one more tells that the
// data have more.
constexpr std::size_t IndexedLines = 3 * MaxSubjects + 3;

}  // namespace

namespace {

// The first CR or LF at or after `from`, or the text's size (by memchr: a line of data is
// long).
std::size_t LineEnd(std::string_view text, std::size_t from) {
  const char* p = text.data() + from;
  const std::size_t rest = text.size() - from;
  const void* lf = std::memchr(p, '\n', rest);
  const std::size_t upTo = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : rest;
  const void* cr = std::memchr(p, '\r', upTo);
  const std::size_t at = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : upTo;
  return from + at;
}

// Where the line after the break at `end` starts.
std::size_t NextStart(std::string_view text, std::size_t end) {
  if (end >= text.size()) return text.size();
  return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

}  // namespace

void DataLines::SetFromFileBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  starts_.clear();
  ends_.clear();
  count_ = 0;
  const std::string_view text = bytes_;
  std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  long long count = 0;
  while (start < text.size()) {
    const std::size_t end = LineEnd(text, start);
    if (static_cast<std::size_t>(count) < IndexedLines) {
      starts_.push_back(start);
      ends_.push_back(end);
    }
    ++count;
    start = NextStart(text, end);
  }
  starts_.push_back(start);
  // More lines than an int counts are more subjects than allowed all the same.
  count_ = count > 2'000'000'000 ? 2'000'000'000 : static_cast<int>(count);
}

std::string_view DataLines::LineView(int index) const {
  if (index < 0 || index >= count_) return {};
  const std::string_view text = bytes_;
  if (static_cast<std::size_t>(index) < ends_.size()) {
    const std::size_t start = starts_[static_cast<std::size_t>(index)];
    return text.substr(start, ends_[static_cast<std::size_t>(index)] - start);
  }
  // Beyond the indexed lines (never read by an analysis): found by counting on.
  std::size_t start = starts_[ends_.size() - 1];
  for (std::size_t i = ends_.size() - 1; i < static_cast<std::size_t>(index); ++i)
    start = NextStart(text, LineEnd(text, start));
  return text.substr(start, LineEnd(text, start) - start);
}

}  // namespace quellon
