// Reading a trial table's cells: texts compared as they are, omissions, lists of values,
// and RTs with their decimal marks and units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

namespace quellon {

// Equal texts. The import compares a few short cells of every row; an inline loop over
// them costs less than a call that compares memory.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool Holds(std::string_view text, char c) {
  for (const char t : text)
    if (t == c) return true;
  return false;
}

inline bool Among(const std::vector<std::string_view>& values, std::string_view text) {
  for (const std::string_view value : values)
    if (SameText(value, text)) return true;
  return false;
}

// Cells that mean the trial has no RT: empty, ".", NA, NaN, None, null, inf.
bool IsOmission(std::string_view cell);

// "Row R, column "C"": the start of a message about a cell.
std::string RowColumn(long long row, std::string_view column);

// The values of a list "a|b|c", each without blanks around it; empty ones are left out.
std::vector<std::string_view> ValueList(std::string_view list);

// What the commas of an RT cell can mean.
enum class CommaUse { Decimal, Grouping, Ambiguous, Invalid };
CommaUse ClassifyCommas(std::string_view cell);

// The RT in ms from a cell read with the column's decimal mark; nothing when it is not a
// number. Seconds are scaled by moving the decimal point, so 0.4567 s is exactly the double
// nearest 456.7 ms.
std::optional<double> ReadRt(std::string_view cell, DecimalMark mark, RtUnit unit,
                             const Regional& period);

// Appends a value to a data line: the shortest text of its double, the decimal separator as
// given.
void AppendValue(std::string& line, double value, const std::string& decimalSeparator);

}  // namespace quellon
