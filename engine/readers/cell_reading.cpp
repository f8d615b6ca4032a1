#include "readers/cell_reading.h"

#include <charconv>
#include <string>

#include "quellon/number_chars.h"
#include "quellon/table_text.h"

namespace quellon {

namespace {

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits in groups of three after a first group of one to three that does not start with 0:
// 1,364 or 12.500.000.
bool IsGrouped(std::string_view s, char separator) {
  const std::size_t first = s.find(separator);
  if (first == std::string_view::npos || first == 0 || first > 3 || s[0] == '0') return false;
  if (!AllDigits(s.substr(0, first))) return false;
  for (std::size_t p = first; p < s.size(); p += 4)
    if (s[p] != separator || p + 4 > s.size() || !AllDigits(s.substr(p + 1, 3))) return false;
  return (s.size() - first) % 4 == 0;
}

// A number cell cut into its sign, its digits with separators, and its exponent ("e-3").
struct NumberParts {
  std::string_view sign, mantissa, exponent;
};

NumberParts SplitNumber(std::string_view cell) {
  NumberParts parts;
  if (!cell.empty() && (cell.front() == '+' || cell.front() == '-')) {
    parts.sign = cell.substr(0, 1);
    cell.remove_prefix(1);
  }
  const std::size_t e = cell.find_first_of("eE");
  parts.mantissa = cell.substr(0, e);
  if (e != std::string_view::npos) parts.exponent = cell.substr(e);
  return parts;
}

// The cell as a number with a decimal period and no separators, or nothing when it does
// not fit the reading: thousands separators (the other mark) only in valid groups.
std::optional<std::string> NormalizeNumber(std::string_view cell, DecimalMark mark) {
  const NumberParts parts = SplitNumber(cell);
  const char decimal = mark == DecimalMark::Comma ? ',' : '.';
  const char grouping = mark == DecimalMark::Comma ? '.' : ',';
  const std::size_t point = parts.mantissa.find(decimal);
  const std::string_view whole = parts.mantissa.substr(0, point);
  std::string out(parts.sign);
  if (whole.find(grouping) != std::string_view::npos) {
    if (!IsGrouped(whole, grouping)) return std::nullopt;
    for (const char c : whole)
      if (c != grouping) out += c;
  } else {
    out += whole;
  }
  if (point != std::string_view::npos) {
    const std::string_view fraction = parts.mantissa.substr(point + 1);
    if (fraction.find_first_of(",.") != std::string_view::npos) return std::nullopt;
    out += '.';
    out += fraction;
  }
  out += parts.exponent;
  return out;
}

// The power of ten an RT of the unit is multiplied by to make milliseconds.
int MillisecondExponent(RtUnit unit) {
  switch (unit) {
    case RtUnit::Seconds:
      return 3;
    case RtUnit::TenthsOfMilliseconds:
      return -1;
    case RtUnit::Milliseconds:
      break;
  }
  return 0;
}

}  // namespace

// Cells that mean the trial has no RT.
bool IsOmission(std::string_view cell) {
  // Most cells are numbers.
  if (!cell.empty() && cell.front() >= '0' && cell.front() <= '9') return false;
  // "." is the missing value of SAS, Stata and EyeLink's Data Viewer.
  if (cell.empty() || cell == ".") return true;
  if (cell.front() == '+' || cell.front() == '-') cell.remove_prefix(1);
  for (std::string_view word : {"na", "nan", "none", "null", "inf", "infinity"})
    if (EqualsIgnoringCase(cell, word)) return true;
  return false;
}

std::string RowColumn(long long row, std::string_view column) {
  return "Row " + std::to_string(row) + ", column " + Quoted(column);
}

// The values of a list "a|b|c", each without blanks around it; empty ones are left out.
std::vector<std::string_view> ValueList(std::string_view list) {
  std::vector<std::string_view> values;
  while (true) {
    const std::size_t bar = list.find('|');
    const std::string_view value = TrimCell(list.substr(0, bar));
    if (!value.empty()) values.push_back(value);
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return values;
}

CommaUse ClassifyCommas(std::string_view cell) {
  const std::string_view m = SplitNumber(cell).mantissa;
  const std::size_t comma = m.find(',');
  const std::size_t period = m.find('.');
  const bool oneComma = m.find(',', comma + 1) == std::string_view::npos;
  if (oneComma && (period == std::string_view::npos || period < comma)) {
    const std::string_view before = m.substr(0, comma), after = m.substr(comma + 1);
    if (!AllDigits(after)) return CommaUse::Invalid;
    if (period != std::string_view::npos)  // 1.364,5
      return IsGrouped(before, '.') ? CommaUse::Decimal : CommaUse::Invalid;
    if (!AllDigits(before)) return CommaUse::Invalid;
    return IsGrouped(m, ',') ? CommaUse::Ambiguous : CommaUse::Decimal;
  }
  // 1,364.5 or 1,364,500: the commas can only group thousands.
  return IsGrouped(m.substr(0, period), ',') ? CommaUse::Grouping : CommaUse::Invalid;
}

std::optional<double> ReadRt(std::string_view cell, DecimalMark mark, RtUnit unit,
                             const Regional& period) {
  const int shift = MillisecondExponent(unit);
  // Most cells are plain numbers in ms: read as they are, without a copy.
  if (shift == 0 && !Holds(cell, ',') && !(mark == DecimalMark::Comma && Holds(cell, '.')))
    return TryTextToReal(cell, period);
  std::optional<std::string> normalized = NormalizeNumber(cell, mark);
  if (!normalized) return std::nullopt;
  std::string& text = *normalized;
  if (shift != 0) {
    // The decimal point moves through the exponent, so the value is read exactly.
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) {
      text += "e" + std::to_string(shift);
    } else {
      int exponent = 0;
      const char* first = text.data() + e + 1;
      if (*first == '+') ++first;
      const auto [end, ec] = std::from_chars(first, text.data() + text.size(), exponent);
      if (ec != std::errc() || end != text.data() + text.size() || exponent > 100000)
        return std::nullopt;
      text = text.substr(0, e + 1) + std::to_string(exponent + shift);
    }
  }
  return TryTextToReal(text, period);
}

void AppendValue(std::string& line, double value, const std::string& decimalSeparator) {
  // The shortest text that reads back as the same double: fixed, or with an exponent where
  // that is shorter (1e-300), so no RT cell grows into hundreds of digits.
  const std::string text = ShortestDouble(value);
  if (!line.empty()) line += ' ';
  for (const char c : text) {
    if (c == '.')
      line += decimalSeparator;
    else
      line += c;
  }
}

std::string_view RtCellText(std::string_view cell) {
  if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']') return cell;
  std::string_view first = TrimCell(cell.substr(1, cell.size() - 2));
  first = TrimCell(first.substr(0, first.find(',')));
  if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"') &&
      first.back() == first.front())
    first = first.substr(1, first.size() - 2);
  return first;
}

std::optional<RtUnit> RtUnitNamed(std::string_view name) {
  if (name == "ms") return RtUnit::Milliseconds;
  if (name == "s") return RtUnit::Seconds;
  if (name == "0.1ms") return RtUnit::TenthsOfMilliseconds;
  return std::nullopt;
}

const char* RtUnitName(RtUnit unit) {
  switch (unit) {
    case RtUnit::Seconds:
      return "s";
    case RtUnit::TenthsOfMilliseconds:
      return "0.1ms";
    case RtUnit::Milliseconds:
      break;
  }
  return "ms";
}

}  // namespace quellon
