/*
 * Turns a JSON array of objects into tab-delimited text in two passes over the parsed document.
 * The first pass checks that each element is an object and gathers the column names; the second
 * writes one line per object, its cells at those columns' places. Text that does not parse and
 * documents of another shape end in a TableError naming the file.
 */
#include "quellon/table_formats.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
#include <vector>

#include "quellon/message_text.h"
#include "tab_cells.h"

namespace quellon {

namespace {

std::string CellText(const nlohmann::ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

bool LooksLikeJson(std::string_view bytes, std::string_view name) {
  // The length is tested first: for a shorter name size() - 5 would wrap round and substr would
  // throw.
  if (name.size() >= 5 && EqualsIgnoringCase(name.substr(name.size() - 5), ".json")) return true;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (bytes[first] == '[' || bytes[first] == '{');
}

std::string JsonTableText(std::string_view bytes, std::string_view name) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Keys keep the order of the file.
  nlohmann::ordered_json document;
  try {
    document = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw TableError("The JSON file " + Quoted(name) + " cannot be read: it is not valid JSON " +
                     "(byte " + std::to_string(e.byte) + ").");
  }
  const auto notATable = [&] {
    return TableError("The JSON file " + Quoted(name) +
                      " is not a table: it must hold an array of objects, one per trial (as "
                      "jsPsych's data.get().json() writes).");
  };
  if (!document.is_array()) throw notATable();
  std::vector<std::string> columns;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& row : document) {
    if (!row.is_object()) throw notATable();
    // A new key gets the next free position and a known one keeps its own, so
    // [{"a":1,"b":2},{"b":3,"c":4}] gives the columns a, b, c.
    for (const auto& [key, value] : row.items())
      if (index.try_emplace(key, columns.size()).second) columns.push_back(key);
  }
  std::string out;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) out += '\t';
    AppendTabCell(out, columns[c]);
  }
  out += '\n';
  std::vector<std::string> cells;
  for (const auto& row : document) {
    cells.assign(columns.size(), std::string());
    // The first pass put each of these keys in index. Cells start empty, so in the example the
    // second row is an empty cell, 3 and 4.
    for (const auto& [key, value] : row.items()) cells[index[key]] = CellText(value);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += '\t';
      AppendTabCell(out, cells[c]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace quellon
