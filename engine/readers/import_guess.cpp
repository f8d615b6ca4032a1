/*
 * Fills in the import settings for a trial table from its column names and a sample of its cells.
 * GuessImportSettings leads: it reads the header, chooses the subject, condition and RT columns,
 * then takes the condition values from the chosen condition column and the unit from the chosen RT
 * column, so columns come before what is read from them. A choice the caller already has wins
 * where the table still bears it out. The other functions prepare a table whose header is further
 * down or absent. Reading errors are mostly caught here and turn into "no guess".
 */
#include "quellon/import_guess.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

namespace quellon {

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// A column's name as the guesses compare it: lower case, without the blanks, underscores,
// hyphens, periods and colons programs put between words ("Reaction Time", "reaction_time",
// "RESPONSE_TIME").
std::string Compact(std::string_view name) {
  std::string compact;
  for (const char c : name) {
    if (c == ' ' || c == '_' || c == '-' || c == '.' || c == ':') continue;
    compact += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return compact;
}

// The order of the names decides, not the order of the columns: for a header of "id", "subject"
// the subject guess is index 1, since "subject" stands before "id" in the list. The suffix is
// tried after all names have failed, and on the header's own text, because Compact would remove
// the period of ".rt". Returns -1 when nothing matches.
int GuessColumn(const std::vector<std::string>& header, std::initializer_list<const char*> names,
                const char* suffix = nullptr) {
  const int count = static_cast<int>(header.size());
  for (const char* name : names)
    for (int i = 0; i < count; ++i)
      if (Compact(header[static_cast<std::size_t>(i)]) == Compact(name)) return i;
  if (suffix != nullptr)
    for (int i = 0; i < count; ++i)
      if (EndsWithNoCase(header[static_cast<std::size_t>(i)], suffix)) return i;
  return -1;
}

}  // namespace

int GuessSubjectColumn(const std::vector<std::string>& header) {
  return GuessColumn(header, {"participant", "subject", "subj", "id", "participant_id",
                              "subject_id", "vp", "versuchsperson", "participant public id",
                              "participant private id", "recording_session_label"});
}

int GuessConditionColumn(const std::vector<std::string>& header) {
  // Gorilla's "Spreadsheet: Condition" ends with the word.
  return GuessColumn(header, {"condition", "cond", "modality", "target", "bedingung"}, "condition");
}

int GuessRtColumn(const std::vector<std::string>& header) {
  return GuessColumn(header, {"rt", "response_time", "reaction_time", "key_resp.rt", "target.rt"},
                     ".rt");
}

// Moves the table's header start down to the first later line that looks like a header with an RT
// column. False means the table is unchanged: it is empty, its present header already has an RT
// column, no line fits, or reading failed.
bool FindHeaderByGuess(TableText& table) {
  try {
    TableReader reader(table);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields) || GuessRtColumn(TableHeader(table)) >= 0) return false;
    const std::string_view text = table.Text();
    // The lines after the header row, at most this many.
    std::size_t pos = table.headerStart;
    // Counts the lines before `pos`, starting from those already passed over: with none skipped
    // and the header on the third line, it is 2 when that line is reached.
    long long line = table.skippedLines;
    for (int looked = 0; looked < 100000 && pos < text.size(); ++looked) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      if (looked > 0) {
        TableReader one(text.substr(pos, end - pos), 1, table.emptyRuns);
        std::vector<std::string> names;
        if (one.Next(fields)) {
          for (const std::string_view f : fields) names.emplace_back(TrimCell(f));
          // Three names are the least a header needs for subject, condition and RT, so a short
          // line that happens to hold "rt" is not taken for one.
          if (names.size() >= 3 && GuessRtColumn(names) >= 0) {
            table.headerStart = pos;
            table.skippedLines = line;
            table.skippedByGuess = false;
            return true;
          }
        } else if (!one.Failure().empty()) {
          return false;  // a quote the line does not close
        }
      }
      // A "\r\n" pair is one line end; counted as two it would add an empty line and put
      // skippedLines off.
      if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        ++end;
      pos = end + 1;
      ++line;
    }
  } catch (const std::exception&) {
  }
  return false;
}

// Gives a table without a header row one made of `names`, joined by the delimiter the text itself
// uses.
TableText WithColumnNames(const TableText& table, const std::vector<std::string>& names) {
  const std::string_view text = table.FromHeader();
  const char delimiter = DetectDelimiter(text);
  std::string header;
  for (const std::string& name : names) {
    if (!header.empty()) header += delimiter;
    header += name;
  }
  TableText named = TableTextFrom(header + "\n" + std::string(text), table.encoding, 0);
  named.skippedLines = table.skippedLines - 1;
  named.emptyRuns = table.emptyRuns;
  return named;
}

// Looks at no more than 200 rows after the header, so a column whose first value comes later
// counts as empty. A row too short to reach the column counts as an empty cell.
bool ColumnHasValues(const TableText& table, int column) {
  if (column < 0) return false;
  try {
    TableReader reader(table);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields)) return false;
    const auto c = static_cast<std::size_t>(column);
    for (int row = 0; row < 200 && reader.Next(fields); ++row)
      if (c < fields.size() && !TrimCell(fields[c]).empty()) return true;
  } catch (const std::exception&) {
  }
  return false;
}

// True when the median of up to 2000 readable RTs is below 10. Cells that are not numbers are
// passed over; a missing column, no numbers or a reader failure give false, which the caller takes
// as milliseconds.
bool GuessSeconds(const TableText& table, std::string_view rtColumn) {
  try {
    TableReader reader(table);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields)) return false;
    // One past the last index stands for "not found" until a name matches.
    std::size_t column = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (TrimCell(fields[i]) == rtColumn) column = i;
    if (column == fields.size()) return false;
    Regional period;
    period.thousandsSeparator = "";
    std::vector<double> values;
    while (values.size() < 2000 && reader.Next(fields)) {
      if (column >= fields.size()) continue;
      std::string cell(RtCellText(TrimCell(fields[column])));
      // A decimal comma becomes a period, so "0,532" is read as 0.532 whatever the regional
      // settings.
      std::replace(cell.begin(), cell.end(), ',', '.');
      if (const auto v = TryTextToReal(cell, period)) values.push_back(*v);
    }
    if (values.empty() || !reader.Failure().empty()) return false;
    // For an even count this is the upper of the two middle values: 0.4, 0.5, 600 and 700 give
    // 600, so not seconds.
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2] < 10.0;
  } catch (const std::exception&) {
    return false;
  }
}

// Tries the wanted name first, even if its column is empty, then the guess, then the first named
// column with values. The last resort is 0, so the header must not be empty when the result is
// used as an index.
int ChooseColumn(const TableText& table, const std::vector<std::string>& header, int guess,
                 const std::string& wanted) {
  const int count = static_cast<int>(header.size());
  auto named = [&](int c) { return !header[static_cast<std::size_t>(c)].empty(); };
  for (int c = 0; c < count; ++c)
    if (!wanted.empty() && header[static_cast<std::size_t>(c)] == wanted) return c;
  if (guess >= 0 && guess < count && named(guess) && ColumnHasValues(table, guess)) return guess;
  for (int c = 0; c < count; ++c)
    if (named(c) && ColumnHasValues(table, c)) return c;
  return 0;
}

// Each condition is chosen by itself: the wanted list, then the usual name, then the value at the
// same position. With values "A" and "V" and nothing wanted or usual found, the result is "A",
// "V", "A", as the third falls back to the first. Without values all three stay empty.
std::array<std::string, 3> ChooseConditionValues(const std::vector<std::string>& values,
                                                 const std::array<std::string, 3>& wanted) {
  std::array<std::string, 3> chosen;
  // A wanted list ("V_l|V_r") stays when the column has one of its values.
  auto found = [&](const std::string& list) {
    std::string_view rest = list;
    while (true) {
      const std::size_t bar = rest.find('|');
      // Without a bar `bar` is npos, and substr then takes the whole rest, so a single value needs
      // no case of its own.
      const std::string_view value = TrimCell(rest.substr(0, bar));
      if (std::find(values.begin(), values.end(), value) != values.end()) return true;
      if (bar == std::string_view::npos) return false;
      rest.remove_prefix(bar + 1);
    }
  };
  // A remembered choice from another table must not hide the usual names this one has.
  static const std::array<std::string, 3> usual = {"X", "Y", "XY"};
  for (std::size_t c = 0; c < 3; ++c) {
    if (!wanted[c].empty() && found(wanted[c]))
      chosen[c] = wanted[c];
    else if (found(usual[c]))
      chosen[c] = usual[c];
    else if (!values.empty())
      chosen[c] = values[c < values.size() ? c : 0];
  }
  return chosen;
}

// Starts from a copy of `wanted`, so settings not guessed here pass through unchanged.
ImportSettings GuessImportSettings(const TableText& table, const ImportSettings& wanted) {
  ImportSettings s = wanted;
  std::vector<std::string> header;
  try {
    header = TableHeader(table);
  } catch (const std::exception&) {
  }
  // An unreadable header also ends here, with the wanted settings returned as they came. Past this
  // line, the index ChooseColumn returns is valid.
  if (header.empty()) return s;
  auto choose = [&](int guess, const std::string& name) {
    return header[static_cast<std::size_t>(ChooseColumn(table, header, guess, name))];
  };
  // The file's name as the subject stays as wanted: no header has it.
  if (TrimCell(wanted.subjectColumn) != FileNameColumn)
    s.subjectColumn = choose(GuessSubjectColumn(header), wanted.subjectColumn);
  // Condition columns joined by "+" stay as wanted when the header has each of them.
  const std::vector<std::string_view> joined = ConditionColumns(wanted.conditionColumn, header);
  s.conditionColumn =
      joined.size() > 1 &&
              std::all_of(joined.begin(), joined.end(),
                          [&](std::string_view name) {
                            return std::find(header.begin(), header.end(), name) != header.end();
                          })
          ? std::string(TrimCell(wanted.conditionColumn))
          : choose(GuessConditionColumn(header), wanted.conditionColumn);
  s.rtColumn = choose(GuessRtColumn(header), wanted.rtColumn);
  // Stays empty when the column cannot be read; the three condition values then become empty too,
  // even those that were wanted.
  std::vector<std::string> values;
  try {
    values = DistinctValues(table, s.conditionColumn);
  } catch (const std::exception&) {
  }
  s.conditionValues = ChooseConditionValues(values, wanted.conditionValues);
  // Tenths of a millisecond cannot be told from milliseconds by the numbers: a remembered
  // choice of them for this RT column stays.
  if (wanted.rtUnit == RtUnit::TenthsOfMilliseconds && s.rtColumn == TrimCell(wanted.rtColumn))
    s.rtUnit = wanted.rtUnit;
  else
    s.rtUnit = GuessSeconds(table, s.rtColumn) ? RtUnit::Seconds : RtUnit::Milliseconds;
  return s;
}

}  // namespace quellon
