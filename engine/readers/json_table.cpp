// JSON tables (jsPsych, lab.js): an array of objects, one per trial, read as a stream of
// events (nlohmann's SAX parser), never as a tree: memory follows the cells kept, a row
// costs what its cells cost however many keys other rows bring, and nesting is bounded.
#include "readers/json_table.h"

#include "readers/table_readers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "quellon/message_text.h"
#include "readers/tab_cells.h"

namespace quellon {

namespace {

// The text of a value as JSON writes it (a number's shortest form, a string quoted and
// escaped), for numbers and for the values inside a nested cell.
std::string JsonText(const nlohmann::ordered_json& value) {
  return value.dump();
}

std::string RowName(long long row) {
  return "row " + std::to_string(row);
}

// The two passes over the file: the first collects the columns (the keys in the order they
// first appear) and finds every error; the second writes the text, header first.
enum class Pass { Columns, Rows };

class TableEvents {
 public:
  using json = nlohmann::ordered_json;

  TableEvents(Pass pass, std::string_view name, std::size_t budget,
              std::vector<std::string>& columns,
              std::unordered_map<std::string, std::size_t>& index, std::string& out)
      : pass_(pass),
        name_(name),
        budget_(budget),
        columns_(columns),
        index_(index),
        out_(out),
        seenInRow_(columns.size(), 0) {}

  bool null() { return Scalar(std::string_view()); }
  bool boolean(bool value) { return Scalar(value ? "true" : "false"); }
  bool number_integer(json::number_integer_t value) { return Integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Integer(value); }
  bool number_float(json::number_float_t value, const std::string&) {
    if (Ignored()) return true;
    if (pass_ == Pass::Columns) return Scalar(std::string_view());
    return Scalar(JsonText(json(value)));
  }
  bool string(std::string& value) {
    if (Ignored() || depth_ <= 2) return Scalar(value);
    return Scalar(pass_ == Pass::Rows ? JsonText(json(value)) : std::string());
  }
  bool binary(json::binary_t&) { return Scalar(std::string_view()); }

  bool start_object(std::size_t) {
    if (Ignored()) return true;
    if (depth_ == 0) return NotATable();
    if (depth_ == 1) {
      ++row_;
      rowCells_.clear();
      rowText_.clear();
      ++depth_;
      return true;
    }
    OpenNested('{');
    return true;
  }
  bool key(std::string& key) {
    if (Ignored()) return true;
    if (depth_ == 2) {
      auto [it, added] = index_.try_emplace(key, columns_.size());
      if (added) {
        if (columns_.size() == MaxTableColumns)
          throw TableError("The JSON file " + Quoted(name_) + " has more than " +
                           std::to_string(MaxTableColumns) +
                           " different keys: a table has at most " +
                           std::to_string(MaxTableColumns) + " columns.");
        columns_.push_back(key);
        seenInRow_.push_back(0);
      }
      column_ = it->second;
      if (seenInRow_[column_] == row_)
        throw TableError("The JSON file " + Quoted(name_) + " has the key " + Quoted(key) +
                         " twice in " + RowName(row_ + 1) +
                         ": which of its values is meant cannot be told.");
      seenInRow_[column_] = row_;
      return true;
    }
    // A key of an object inside a cell.
    Level& level = nested_.back();
    if (!level.keys.insert(key).second)
      throw TableError("The JSON file " + Quoted(name_) + " has the key " + Quoted(key) +
                       " twice in an object in " + RowName(row_ + 1) + ", column " +
                       Quoted(columns_[column_]) +
                       ": which of its values is meant cannot be told.");
    if (pass_ == Pass::Rows) {
      if (!level.first) nestedText_ += ',';
      nestedText_ += JsonText(json(key));
      nestedText_ += ':';
    }
    level.first = false;
    level.afterKey = true;
    return true;
  }
  bool end_object() {
    if (Ignored()) return true;
    if (depth_ == 2) {
      --depth_;
      if (pass_ == Pass::Rows) WriteRow();
      return true;
    }
    return CloseNested('}');
  }
  bool start_array(std::size_t) {
    if (Ignored()) return true;
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) return NotATable();
    OpenNested('[');
    return true;
  }
  bool end_array() {
    if (Ignored()) return true;
    if (depth_ == 1) {
      depth_ = 0;
      return true;
    }
    return CloseNested(']');
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    // A number beyond a double's range is valid JSON that no trial table holds.
    if (error.id == 406)
      failure_ = "The JSON file " + Quoted(name_) + " cannot be read: the number " + Quoted(token) +
                 " at byte " + std::to_string(position) + " is beyond the range of numbers.";
    else
      failure_ = "The JSON file " + Quoted(name_) + " cannot be read: it is not valid JSON (byte " +
                 std::to_string(position) + ").";
    return false;
  }

  const std::string& Failure() const { return failure_; }
  bool IsTable() const { return !notATable_; }

 private:
  // A level of nesting inside a cell.
  struct Level {
    bool first = true;
    bool afterKey = false;
    std::unordered_set<std::string> keys;  // an object's
  };

  // Once the file is known not to be a table, the rest is only parsed (its errors count).
  bool Ignored() const { return notATable_; }
  bool NotATable() {
    notATable_ = true;
    return true;
  }

  template <typename Int>
  bool Integer(Int value) {
    if (Ignored()) return true;
    if (pass_ == Pass::Columns) return Scalar(std::string_view());
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    return Scalar(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  // A value: a row's cell (depth 2), a value inside a nested cell (deeper), or a top-level
  // value or row that is not an object (not a table).
  bool Scalar(std::string_view text) {
    if (Ignored()) return true;
    if (depth_ <= 1) return NotATable();
    if (depth_ == 2) {
      if (pass_ == Pass::Rows && !text.empty()) AddCell(text);
      return true;
    }
    if (pass_ == Pass::Rows) {
      Separate();
      nestedText_ += text;
    }
    return true;
  }

  void Separate() {
    Level& level = nested_.back();
    if (!level.afterKey && !level.first) nestedText_ += ',';
    level.first = false;
    level.afterKey = false;
  }

  void OpenNested(char bracket) {
    if (depth_ >= MaxJsonDepth)
      throw TableError("The JSON file " + Quoted(name_) + " nests arrays or objects more than " +
                       std::to_string(MaxJsonDepth) + " deep in " + RowName(row_ + 1) +
                       ", column " + Quoted(columns_[column_]) +
                       ": a cell of a trial table holds a value, not nested data.");
    if (depth_ == 2) {
      nestedText_.clear();
    } else if (pass_ == Pass::Rows) {
      Separate();
    }
    if (pass_ == Pass::Rows) nestedText_ += bracket;
    nested_.emplace_back();
    ++depth_;
  }

  bool CloseNested(char bracket) {
    nested_.pop_back();
    --depth_;
    if (pass_ == Pass::Rows) {
      nestedText_ += bracket;
      if (depth_ == 2) AddCell(nestedText_);
    }
    return true;
  }

  void AddCell(std::string_view text) {
    rowCells_.push_back({column_, rowText_.size(), text.size()});
    rowText_ += text;
  }

  // The row's cells in the order of the columns, empty ones between as runs.
  void WriteRow() {
    std::sort(rowCells_.begin(), rowCells_.end(),
              [](const Cell& a, const Cell& b) { return a.column < b.column; });
    long last = -1;
    for (const Cell& cell : rowCells_)
      AppendTabCellAt(out_, last, static_cast<long>(cell.column),
                      std::string_view(rowText_).substr(cell.start, cell.size));
    out_ += '\n';
    if (out_.size() > budget_)
      throw TableError("The JSON file " + Quoted(name_) +
                       " makes a table larger than the memory a file of its size may take "
                       "(twice its size plus 50 MB).");
  }

  struct Cell {
    std::size_t column, start, size;
  };

  Pass pass_;
  std::string_view name_;
  std::size_t budget_;
  std::vector<std::string>& columns_;
  std::unordered_map<std::string, std::size_t>& index_;
  std::string& out_;
  int depth_ = 0;      // 1: in the array of rows, 2: in a row, more: in a nested cell
  long long row_ = 0;  // the rows begun (the header is row 1 of the text)
  std::size_t column_ = 0;
  std::vector<long long> seenInRow_;  // per column, the last row that had its key
  std::vector<Cell> rowCells_;
  std::string rowText_;
  std::string nestedText_;
  std::vector<Level> nested_;
  bool notATable_ = false;
  std::string failure_;
};

}  // namespace

bool LooksLikeJson(std::string_view bytes, std::string_view name) {
  if (name.size() >= 5 && EqualsIgnoringCase(name.substr(name.size() - 5), ".json")) return true;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (bytes[first] == '[' || bytes[first] == '{');
}

std::string JsonText(std::string_view bytes, std::string_view name, std::size_t budget) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::string> columns;
  std::unordered_map<std::string, std::size_t> index;
  std::string out;
  {
    TableEvents events(Pass::Columns, name, budget, columns, index, out);
    if (!nlohmann::ordered_json::sax_parse(bytes.begin(), bytes.end(), &events))
      throw NotAJsonTable(events.Failure());
    if (!events.IsTable())
      throw NotAJsonTable("The JSON file " + Quoted(name) +
                          " is not a table: it must hold an array of objects, one per trial (as "
                          "jsPsych's data.get().json() writes).");
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) out += '\t';
    AppendTabCell(out, columns[c]);
  }
  out += '\n';
  TableEvents events(Pass::Rows, name, budget, columns, index, out);
  nlohmann::ordered_json::sax_parse(bytes.begin(), bytes.end(), &events);
  return out;
}

Outcome<std::string> JsonTableText(std::string_view bytes, std::string_view name,
                                   std::size_t budget) {
  return Caught([&] { return JsonText(bytes, name, budget); }, name);
}

}  // namespace quellon
