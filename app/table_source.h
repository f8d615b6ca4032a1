// The files a trial table is read from: one file, a folder's table files, or several files
// chosen together; read once, imported as often as the settings change.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quellon/html_report.h"
#include "quellon/table_files.h"
#include "quellon/trial_table.h"

namespace quellon {

struct TableSource {
  std::string name;                   // the data file, folder or pattern, as messages name it
  std::vector<std::string> paths;     // its files
  std::vector<std::string> contents;  // their bytes
  bool several = false;               // a folder, a pattern or files chosen together
  long long passedOver = 0;           // a folder's other files

  // A table of one file.
  static TableSource OneFile(std::string name, std::string bytes);

  std::vector<TableFile> Files() const;
  // Its files with their sizes and hashes, for the HTML report.
  std::vector<HtmlDataFile> HashedFiles() const;
  // The table with these settings (ImportTrialTable, or ImportTrialTables for several).
  Outcome<TrialImport> Import(const ImportSettings& settings, const Regional& regional,
                              bool buildLines = true) const;
  // The note that a folder's other files were passed over; empty when none were.
  std::string PassedOverNote() const;
};

// Reads the files of a table: those of `fileSet` (a folder's or a pattern's, ListTableFiles),
// named by the one name given; else the one file, or several files chosen together (in name
// order). `read` gives a file's bytes.
TableSource ReadTableSource(const std::vector<std::string>& names,
                            const std::function<std::string(const std::string&)>& read,
                            const std::optional<TableFileSet>& fileSet = std::nullopt);

}  // namespace quellon
