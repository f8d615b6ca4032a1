/// \file
/// A column of texts held as codes into its distinct texts, as R's factors and pandas'
/// categoricals hold theirs: a table of thousands of trials has a few dozen labels, so each
/// is kept, converted and checked once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quellon {

class TextColumn {
 public:
  /// The code of an empty cell (a missing value).
  static constexpr std::int32_t Empty = -1;

  TextColumn() = default;
  /// Cell by cell: each distinct text becomes a level, in the order of its first cell.
  TextColumn(std::initializer_list<std::string_view> cells);
  explicit TextColumn(const std::vector<std::string>& cells);
  /// From codes into levels (a factor): a code is Empty or an index into `levels`; others
  /// make the column invalid (see Valid), never a cell read out of bounds.
  TextColumn(std::vector<std::string> levels, std::vector<std::int32_t> codes);

  /// Adds a cell at the end.
  void push_back(std::string_view cell);
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  /// The cell of a row: its level, or empty.
  std::string_view operator[](std::size_t row) const {
    const std::int32_t code = codes_[row];
    return code < 0 ? std::string_view()
                    : std::string_view(levels_[static_cast<std::size_t>(code)]);
  }

  const std::vector<std::string>& Levels() const { return levels_; }
  const std::vector<std::int32_t>& Codes() const { return codes_; }
  /// Whether every code is Empty or names a level.
  bool Valid() const { return valid_; }
  /// The cells as texts, one per row.
  std::vector<std::string> Cells() const;

 private:
  std::int32_t CodeOf(std::string_view cell);

  std::vector<std::string> levels_;
  std::vector<std::int32_t> codes_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Level -> code, for the cells added one by one.
  std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> index_;
  bool valid_ = true;
};

/// Codes a column cell by cell where the cells come as foreign values (Python objects, R's
/// strings, numbers): each distinct value is known by a key (its text, its number's bits, a
/// cached string's address) and its text made only for the first cell of that key.
class TextColumnCoder {
 public:
  void Reserve(std::size_t cells) { codes_.reserve(cells); }
  /// A cell known by `key`; `text()` makes its text (empty: an empty cell).
  template <typename MakeText>
  void Add(std::string_view key, MakeText&& text) {
    if (!codes_.empty() && key == lastKey_) {  // rows of one subject come together
      codes_.push_back(codes_.back());
      return;
    }
    lastKey_.assign(key);
    if (const auto it = byKey_.find(lastKey_); it != byKey_.end()) {
      codes_.push_back(it->second);
      return;
    }
    std::string cell = text();
    const std::int32_t code = cell.empty() ? TextColumn::Empty : Level(std::move(cell));
    byKey_.emplace(lastKey_, code);
    codes_.push_back(code);
  }
  /// A cell the same as the one before (the caller knows it is).
  void Repeat() { codes_.push_back(codes_.back()); }
  /// A cell that is a text: its own key.
  void AddText(std::string_view text) {
    key_.assign(1, 't');
    key_.append(text);
    Add(key_, [&] { return std::string(text); });
  }
  /// A cell of any other kind, known by its text.
  void AddOther(std::string cell) {
    key_.assign(1, 'o');
    key_.append(cell);
    Add(key_, [&] { return std::move(cell); });
  }
  /// A number's cell, known by its bits (-0 as 0).
  template <typename MakeText>
  void AddNumber(double value, MakeText&& text) {
    if (value == 0) value = 0;
    char bits[1 + sizeof value] = {'n'};
    std::memcpy(bits + 1, &value, sizeof value);
    Add(std::string_view(bits, sizeof bits), [&] { return text(value); });
  }
  TextColumn Column() { return TextColumn(std::move(levels_), std::move(codes_)); }

 private:
  // One level per distinct text, whatever the keys that gave it.
  std::int32_t Level(std::string cell) {
    const auto [it, added] = byText_.try_emplace(cell, static_cast<std::int32_t>(levels_.size()));
    if (added) levels_.push_back(std::move(cell));
    return it->second;
  }

  std::vector<std::string> levels_;
  std::vector<std::int32_t> codes_;
  std::unordered_map<std::string, std::int32_t> byKey_, byText_;
  std::string lastKey_, key_;
};

}  // namespace quellon
