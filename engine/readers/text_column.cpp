/*
 * Stores a column of text as one code per cell into a list of levels, so a label added again is
 * not stored twice. Cells are added one by one through CodeOf, or levels and codes are taken over
 * ready made and checked.
 */
#include "quellon/text_column.h"

namespace quellon {

TextColumn::TextColumn(std::initializer_list<std::string_view> cells) {
  codes_.reserve(cells.size());
  for (const std::string_view cell : cells) push_back(cell);
}

TextColumn::TextColumn(const std::vector<std::string>& cells) {
  codes_.reserve(cells.size());
  for (const std::string& cell : cells) push_back(cell);
}

TextColumn::TextColumn(std::vector<std::string> levels, std::vector<std::int32_t> codes)
    : levels_(std::move(levels)), codes_(std::move(codes)) {
  const auto count = static_cast<std::int64_t>(levels_.size());
  for (std::int32_t& code : codes_) {
    if (code == Empty || (code >= 0 && code < count)) continue;
    valid_ = false;
    code = Empty;  // never read out of bounds, whatever a caller does with the column
  }
  // The first of equal levels wins: with a, b, a the index keeps a at 0, while code 2 stays valid
  // and still reads a.
  for (std::size_t k = 0; k < levels_.size(); ++k)
    index_.try_emplace(levels_[k], static_cast<std::int32_t>(k));
}

std::int32_t TextColumn::CodeOf(std::string_view cell) {
  // Empty is negative, hence the test for >= 0 before the last code is used as an index into
  // levels_.
  if (cell.empty()) return Empty;
  // Rows of one subject come together: the last cell's level first.
  if (!codes_.empty() && codes_.back() >= 0 &&
      levels_[static_cast<std::size_t>(codes_.back())] == cell)
    return codes_.back();
  if (const auto it = index_.find(cell); it != index_.end()) return it->second;
  // The new code is the level's position, so it is taken before levels_ grows.
  const auto code = static_cast<std::int32_t>(levels_.size());
  index_.emplace(std::string(cell), code);
  levels_.emplace_back(cell);
  return code;
}

void TextColumn::push_back(std::string_view cell) {
  codes_.push_back(CodeOf(cell));
}

std::vector<std::string> TextColumn::Cells() const {
  std::vector<std::string> cells;
  cells.reserve(codes_.size());
  for (std::size_t r = 0; r < codes_.size(); ++r) cells.emplace_back((*this)[r]);
  return cells;
}

}  // namespace quellon
