/*
 * Finds the table files that a name stands for, be it a file, a folder or a pattern with * or ?,
 * and reads them for import. WhereOf splits the name into folder and pattern, ListTableFiles
 * collects names from the disk or TableFilesAmong from a given list of paths, and both leave
 * filtering, sorting and the complaint about an empty result to Select. ImportTrialTableAt sends a
 * single file straight to the importer and goes through the listing for the rest. Failures to find
 * or read files are thrown as TableError.
 */
#include "quellon/table_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "quellon/message_text.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"

namespace quellon {

namespace fs = std::filesystem;

namespace {

bool HasTableEnding(std::string_view name) {
  // The name has to be longer than the ending, so a bare ".csv" does not count as a table file.
  for (std::string_view ending : TableFileEndings)
    if (name.size() > ending.size() &&
        EqualsIgnoringCase(name.substr(name.size() - ending.size()), ending))
      return true;
  return false;
}

bool IsHidden(std::string_view name) {
  // Leading "~$" marks the owner files that Office programs leave beside an open document.
  return name.empty() || name.front() == '.' || name.substr(0, 2) == "~$";
}

}  // namespace

bool IsFileNamePattern(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last.find_first_of("*?") != std::string_view::npos;
}

bool IsFolder(const std::string& name) {
  // The error_code overload does not throw on a file system error; a folder that cannot be
  // examined counts as none.
  std::error_code error;
  return !name.empty() && fs::is_directory(fs::path(name), error);
}

bool MatchesPattern(std::string_view text, std::string_view pattern) {
  // Greedy matching with one point to come back to: the last * seen.
  std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last * takes one more character and matching resumes right after it. For
      // "aab" and "*ab" the first try fails at the second a, the * then takes the first a, and
      // "ab" matches.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// Where a folder or a pattern's files are, and the pattern (empty for a folder).
struct Where {
  std::string folder;   // as given, for the paths: "" or ending in "/"
  std::string pattern;  // the last part of a pattern
};

Where WhereOf(const std::string& name) {
  // "data" becomes the folder "data/", and "data/s*.csv" becomes the folder "data/" with the
  // pattern "s*.csv". The folder's closing slash matters because Select joins folder and file name
  // as they are.
  if (!IsFileNamePattern(name)) return {name.empty() || name.back() == '/' ? name : name + '/', {}};
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

TableFileSet Select(const std::string& name, const Where& where,
                    const std::vector<std::string>& fileNames) {
  TableFileSet set;
  for (const std::string& file : fileNames) {
    const bool wanted = where.pattern.empty()
                            ? !IsHidden(file) && HasTableEnding(file)
                            : !IsHidden(file) && MatchesPattern(file, where.pattern);
    if (wanted)
      set.paths.push_back(where.folder + file);
    else if (where.pattern.empty())
      ++set.passedOver;
  }
  // Directory iteration has no defined order; sorting makes the order of the files, and so of the
  // import, repeatable.
  std::sort(set.paths.begin(), set.paths.end());
  // An empty choice throws, so a returned set has at least one path.
  if (set.paths.empty())
    throw TableError(!where.pattern.empty()
                         ? "No file matches " + Quoted(name) + "."
                         : "The folder " + Quoted(name) +
                               " holds no table files (names ending in .csv, .tsv, .txt, .dat, "
                               ".xlsx or .json).");
  return set;
}

}  // namespace

TableFileSet ListTableFiles(const std::string& name) {
  const Where where = WhereOf(name);
  const fs::path folder(where.folder.empty() ? std::string(".") : where.folder);
  std::vector<std::string> fileNames;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    // Kept apart from error, so an entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) fileNames.push_back(it->path().filename().string());
  }
  // A failure midway also ends up here, so a partly read folder is reported and not returned as if
  // complete.
  if (error)
    throw TableError("Unable to read the folder " +
                     Quoted(where.folder.empty() ? std::string(".") : name) + ": " +
                     error.message() + ".");
  return Select(name, where, fileNames);
}

std::optional<TableFileSet> TableFilesAmong(const std::string& name,
                                            const std::vector<std::string>& paths) {
  const Where where = WhereOf(name);
  std::vector<std::string> fileNames;
  for (const std::string& path : paths) {
    // The files directly in the folder.
    if (path.size() > where.folder.size() &&
        path.compare(0, where.folder.size(), where.folder) == 0 &&
        path.find('/', where.folder.size()) == std::string::npos)
      fileNames.push_back(path.substr(where.folder.size()));
  }
  // Only a folder name can mean "not a folder"; a pattern without candidates goes on to Select,
  // which throws. With the folder "a/", "a/b.csv" is a candidate and "a/c/d.csv" is not.
  if (where.pattern.empty() && fileNames.empty()) return std::nullopt;  // not a folder
  return Select(name, where, fileNames);
}

std::string PassedOverFilesNote(const TableFileSet& set, std::string_view folder) {
  if (set.passedOver == 0) return {};
  return std::to_string(set.passedOver) + (set.passedOver == 1 ? " file" : " files") +
         " of the folder " + Quoted(folder) +
         " passed over: only names ending in .csv, .tsv, .txt, .dat, .xlsx or .json are read.";
}

}  // namespace quellon

namespace quellon {

TrialImport ImportTrialTableAt(const std::string& name, const ImportSettings& settings,
                               const Regional& regional) {
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
      throw TableError("The file " + Quoted(path) + " cannot be read: " + std::strerror(errno) +
                       ".");
    return bytes;
  };
  // The pattern check comes first, so a name with * or ? in its last part is treated as a pattern
  // even if a file has exactly that name.
  if (!IsFileNamePattern(name) && !IsFolder(name)) {
    if (!fs::is_regular_file(name))
      throw TableError("The file " + Quoted(name) + " does not exist.");
    const std::string bytes = read(name);
    return ImportTrialTable(bytes, settings, name, regional);
  }
  const TableFileSet set = ListTableFiles(name);
  std::vector<std::string> contents;
  std::vector<TableFile> files;
  // All contents are read before the second loop refers to them, so no later push_back can move
  // the strings, and they live until the import returns.
  for (const std::string& path : set.paths) contents.push_back(read(path));
  for (std::size_t k = 0; k < set.paths.size(); ++k) files.push_back({set.paths[k], contents[k]});
  return ImportTrialTables(files, settings, regional);
}

}  // namespace quellon
