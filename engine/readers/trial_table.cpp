// The trial-table import: each file read up to its header, its rows in one pass (two when
// the RT column's commas decide its reading), and the refusals of the table as a whole.
#include "quellon/trial_table.h"

#include "core/errors.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "quellon/table_formats.h"
#include "readers/cell_reading.h"
#include "readers/header_rows.h"
#include "readers/import_pass.h"
#include "readers/table_readers.h"

namespace quellon {

// Settings are checked first, then all files are read, then the rows are imported, so a refusal of
// the settings or of the file list costs no reading. `severalFiles` reaches the passes and the
// ambiguity message; it is the caller's choice, not derived from the number of files.
TrialImport ImportFiles(const std::vector<TableFile>& files, const ImportSettings& settings,
                        bool severalFiles, const Regional& regional, bool buildLines) {
  if (auto clash = ConditionValueClash(settings)) throw TableError(*clash);
  if (files.empty()) throw TableError("No table files were given.");
  std::vector<FileTable> tables;
  tables.reserve(files.size());
  std::size_t bytes = 0;
  for (const TableFile& file : files) bytes += file.bytes.size();
  // The budget comes from the size of all files together, so it has to be computed before the
  // first one is read.
  std::size_t budget = TextBudget(bytes);
  for (const TableFile& file : files) tables.push_back(ReadFileTable(file, settings, budget));
  // Only matters when the file's name is the subject; otherwise equal stems are let through.
  if (UsesFileName(settings)) {
    // Files whose names differ only in their extension name one subject: most often one
    // participant saved twice, whose trials would count twice.
    std::unordered_map<std::string_view, std::string_view> byStem;
    for (const FileTable& table : tables) {
      // try_emplace keeps the first file's name under the stem, so the message can name both
      // files. The map holds views, so `tables` must not change while it is in use.
      const auto [it, added] = byStem.try_emplace(table.stem, table.name);
      if (!added)
        throw TableError("The files " + Quoted(it->second) + " and " + Quoted(table.name) +
                         " both name subject " + Quoted(table.stem) +
                         " (the subject is the file's name): a participant saved twice would "
                         "count twice. Keep one of them, or rename one.");
    }
  }
  CommaScan scan;
  // A stated decimal mark settles the reading, so one pass is enough and what `scan` holds
  // afterwards is not looked at.
  if (settings.decimal != DecimalMark::Guess)
    return ImportPass(tables, settings, severalFiles, regional, buildLines,
                      settings.decimal == DecimalMark::Comma ? Reading::Comma : Reading::Period,
                      scan);
  // With Guess, the first pass also fills `scan` with what the commas of the RT column show.
  TrialImport result =
      ImportPass(tables, settings, severalFiles, regional, buildLines, Reading::Scan, scan);
  // No comma needed a decision, so the first pass already holds the final result.
  if (!scan.any) return result;
  // Commas were found but none settled the matter: a cell such as "1,234" fits both readings, and
  // guessing could put RTs off by a factor of a thousand.
  if (!scan.decimal && !scan.grouping)
    throw TableError(InFile(RowColumn(scan.ambiguousRow, scan.column) + ": " +
                                Quoted(scan.ambiguousCell) +
                                " could be read two ways: its comma may separate thousands or "
                                "decimals. Say which with -decimal period (a thousands comma) "
                                "or -decimal comma (a decimal comma).",
                            scan.file, severalFiles));
  // The rows are read again from the tables in memory and the first result is dropped. Evidence
  // for a decimal comma takes precedence when both flags are set.
  return ImportPass(tables, settings, severalFiles, regional, buildLines,
                    scan.decimal ? Reading::Comma : Reading::Period, scan);
}
Outcome<TrialImport> ImportTrialTable(std::string_view bytes, const ImportSettings& settings,
                                      std::string_view tableName, const Regional& regional,
                                      bool buildLines) {
  return Caught(
      [&] {
        return ImportFiles({TableFile{std::string(tableName), bytes}}, settings, false, regional,
                           buildLines);
      },
      tableName);
}

// Passes true for `severalFiles` even when the list holds one file, unlike the single-table
// import.
Outcome<TrialImport> ImportTrialTables(const std::vector<TableFile>& files,
                                       const ImportSettings& settings, const Regional& regional,
                                       bool buildLines) {
  // An empty list is refused inside ImportFiles, but the name is taken outside it, hence the
  // guard: front() of an empty vector is undefined.
  return Caught([&] { return ImportFiles(files, settings, true, regional, buildLines); },
                files.empty() ? std::string_view() : std::string_view(files.front().name));
}

// Splits a signed SOA into two delays that are not negative, at most one of them above zero: -50
// gives {50, 0} and 50 gives {0, 50}.
std::pair<double, double> SoasAt(double soa) {
  return soa < 0 ? std::pair{-soa, 0.0} : std::pair{0.0, soa};
}

std::string NameAtSoa(const std::string& name, double soa) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.rfind('.');
  // The dot must come after the first character of the last path component. In "a.b/run" it
  // belongs to the folder, and in "data/.csv" it starts the name, so in both the tag goes at the
  // end.
  const bool extension =
      dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  // Negative zero equals 0 and is replaced by plain 0.0, so its sign cannot reach the name.
  const std::string tag = "-soa" + ShortestDouble(soa == 0 ? 0.0 : soa);
  return extension ? name.substr(0, dot) + tag + name.substr(dot) : name + tag;
}

// Returns the message for the first clash found, or nothing when the values are distinct across
// conditions.
std::optional<std::string> ConditionValueClash(const ImportSettings& settings) {
  static constexpr const char* Names[4] = {"X", "Y", "XY", "the catch trials"};
  const std::vector<std::string_view> values[4] = {
      ValueList(settings.conditionValues[0]), ValueList(settings.conditionValues[1]),
      ValueList(settings.conditionValues[2]), ValueList(settings.catchValue)};
  // Starting `b` after `a` compares each pair of lists once and never a list with itself, so a
  // value repeated within one condition is no clash.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      for (std::string_view value : values[a])
        if (std::find(values[b].begin(), values[b].end(), value) != values[b].end())
          return "The condition value " + Quoted(value) + " stands for both " + Names[a] + " and " +
                 Names[b] + ": each condition needs a value of its own.";
  return std::nullopt;
}

}  // namespace quellon
