#include "app/data_lines.h"

#include <string_view>

#include "engine/limits.h"

namespace quellon {

namespace {

// The analysis reads at most the lines of MaxSubjects subjects; one more tells that the
// data have more.
constexpr std::size_t IndexedLines = 3 * MaxSubjects + 3;

}  // namespace

void DataLines::SetFromFileBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  starts_.clear();
  count_ = 0;
  const std::string_view text = bytes_;
  std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  long long count = 0;
  while (start < text.size()) {
    if (static_cast<std::size_t>(count) < IndexedLines) starts_.push_back(start);
    const std::size_t end = text.find_first_of("\r\n", start);
    ++count;
    if (end == std::string_view::npos) {
      start = text.size();
      break;
    }
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  starts_.push_back(start);
  // More lines than an int counts are more subjects than allowed all the same.
  count_ = count > 2'000'000'000 ? 2'000'000'000 : static_cast<int>(count);
}

std::string DataLines::Line(int index) const {
  if (index < 0 || index >= count_) return {};
  const std::string_view text = bytes_;
  std::size_t start;
  if (static_cast<std::size_t>(index) + 1 < starts_.size()) {
    start = starts_[static_cast<std::size_t>(index)];
  } else {
    // Beyond the indexed lines (never read by an analysis): found by counting on.
    start = starts_[starts_.size() - 2];
    for (std::size_t i = starts_.size() - 2; i < static_cast<std::size_t>(index); ++i) {
      const std::size_t end = text.find_first_of("\r\n", start);
      start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
  }
  const std::size_t end = text.find_first_of("\r\n", start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace quellon
