/*
 * Turns a name, be it a file, a folder or a pattern such as data/P1*.csv, into the list of files
 * to read, and imports them together. WhereOf splits the name; Select then filters and sorts file
 * names that come from the disk (TableFilesAt) or from a given list (TableFilesAmong). For a
 * folder or pattern, ImportAt lists the files, checks their total size against the available
 * memory and only then loads them for ImportFiles. The inner functions throw TableError, which the
 * public ones at the end return as a value.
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

#include "core/errors.h"
#include "quellon/message_text.h"
#include "quellon/table_formats.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"
#include "readers/available_memory.h"
#include "readers/table_readers.h"

namespace quellon {

namespace fs = std::filesystem;

namespace {

bool HasTableEnding(std::string_view name) {
  for (std::string_view ending : TableFileEndings)
    if (name.size() > ending.size() &&
        EqualsIgnoringCase(name.substr(name.size() - ending.size()), ending))
      return true;
  return false;
}

// Names starting with ~$ are the lock files Office leaves beside an open document; they can end in
// .xlsx without being workbooks.
bool IsHidden(std::string_view name) {
  return name.empty() || name.front() == '.' || name.substr(0, 2) == "~$";
}

}  // namespace

bool IsFileNamePattern(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last.find_first_of("*?") != std::string_view::npos;
}

bool IsFolder(const std::string& name) {
  std::error_code error;
  return !name.empty() && fs::is_directory(fs::path(name), error);
}

bool MatchesPattern(std::string_view text, std::string_view pattern) {
  // Greedy matching with one point to come back to: the last * seen.
  std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  // On a mismatch the last * takes one more character and matching resumes after it. Text aab
  // against *ab: the first a matches, the second fails against b, so the * takes the first a and
  // ab then matches to the end.
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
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

// data/P1*.csv gives folder data/ and pattern P1*.csv; data gives data/ and no pattern. Either
// way, folder followed by a file name is a complete path.
Where WhereOf(const std::string& name) {
  if (!IsFileNamePattern(name)) return {name.empty() || name.back() == '/' ? name : name + '/', {}};
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

TableFileSet Select(const std::string& name, const Where& where,
                    const std::vector<std::string>& fileNames) {
  TableFileSet set;
  // A pattern goes by the name alone, so P1* also takes files without a table's ending. passedOver
  // is counted for a folder only.
  for (const std::string& file : fileNames) {
    const bool wanted = where.pattern.empty()
                            ? !IsHidden(file) && HasTableEnding(file)
                            : !IsHidden(file) && MatchesPattern(file, where.pattern);
    if (wanted)
      set.paths.push_back(where.folder + file);
    else if (where.pattern.empty())
      ++set.passedOver;
  }
  // Directory order is unspecified, so sorting makes the result repeatable. It goes by bytes:
  // P10.csv comes before P2.csv.
  std::sort(set.paths.begin(), set.paths.end());
  if (set.paths.empty())
    throw TableError(!where.pattern.empty()
                         ? "No file matches " + Quoted(name) + "."
                         : "The folder " + Quoted(name) +
                               " holds no table files (names ending in .csv, .tsv, .txt, .dat, "
                               ".xlsx or .json).");
  return set;
}

}  // namespace

TableFileSet TableFilesAt(const std::string& name) {
  const Where where = WhereOf(name);
  const fs::path folder(where.folder.empty() ? std::string(".") : where.folder);
  std::vector<std::string> fileNames;
  std::error_code error;
  // Subfolders are not entered. A failed open or increment also ends the loop, so error must be
  // looked at before the list is used.
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    // A separate code, so that one entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) fileNames.push_back(it->path().filename().string());
  }
  if (error)
    throw TableError("Unable to read the folder " +
                     Quoted(where.folder.empty() ? std::string(".") : name) + ": " +
                     error.message() + ".");
  return Select(name, where, fileNames);
}

// Works on the given paths without touching the disk. A folder with no path directly in it gives
// an empty optional, but a pattern without a match gives the error thrown by Select.
Outcome<std::optional<TableFileSet>> TableFilesAmong(const std::string& name,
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
  // Not a folder: nothing.
  if (where.pattern.empty() && fileNames.empty()) return std::optional<TableFileSet>();
  return Caught([&] { return std::optional<TableFileSet>(Select(name, where, fileNames)); });
}

std::string PassedOverFilesNote(const TableFileSet& set, std::string_view folder) {
  if (set.passedOver == 0) return {};
  return std::to_string(set.passedOver) + (set.passedOver == 1 ? " file" : " files") +
         " of the folder " + Quoted(folder) +
         " passed over: only names ending in .csv, .tsv, .txt, .dat, .xlsx or .json are read.";
}

namespace {

// Rounds up, so 1 byte shows as 1 MB and 1048577 bytes as 2 MB.
std::string Megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MB";
}

std::uint64_t Needed(std::uint64_t bytes) {
  return 2 * bytes + ReadSlackBytes;
}

}  // namespace

std::optional<std::string> TooLargeForMemory(std::string_view name, std::vector<SizedFile> files,
                                             std::uint64_t available) {
  std::uint64_t total = 0;
  for (const SizedFile& file : files) total += file.bytes;
  if (Needed(total) <= available) return std::nullopt;
  std::stable_sort(files.begin(), files.end(),
                   [](const SizedFile& a, const SizedFile& b) { return a.bytes > b.bytes; });
  // The largest files, as many as the rest would fit without.
  std::string largest;
  std::uint64_t rest = total;
  std::size_t named = 0;
  // Drops the largest file until the rest fits. With available at ReadSlackBytes + 100 and sizes
  // 40, 30 and 10, 2 * 80 is too much but 2 * 40 fits, so named ends at 1. At most five files are
  // listed, while named goes on counting.
  for (const SizedFile& file : files) {
    if (Needed(rest) <= available) break;
    rest -= file.bytes;
    if (++named <= 5)
      largest += (named > 1 ? "; " : "") + Quoted(file.path) + ", " + Megabytes(file.bytes);
  }
  if (named > 5) largest += "; and " + std::to_string(named - 5) + " more";
  const std::string count = std::to_string(files.size()) + (files.size() == 1 ? " file" : " files");
  std::string message = "The " + count + " of " + Quoted(name) + " hold " + Megabytes(total) +
                        ", and reading them takes about twice that: more than the " +
                        Megabytes(available) + " of memory available. ";
  // The last file is dropped only if it, the smallest, did not fit even on its own.
  if (named == files.size())
    message += "Even the smallest is too large to read (" + Quoted(files.back().path) + ", " +
               Megabytes(files.back().bytes) + ")";
  else
    message += "Without the " +
               (named == 1 ? std::string("largest") : std::to_string(named) + " largest") + " (" +
               largest + ") the rest would fit";
  return message +
         ": read fewer files at a time (a pattern such as \"data/P1*.csv\" chooses them) or "
         "give the run more memory.";
}

void CheckFilesFit(std::string_view name, const std::vector<std::string>& paths) {
  const std::optional<std::uint64_t> available = AvailableMemoryBytes();
  if (!available) return;
  std::vector<SizedFile> files;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(fs::path(path), error);
    // A file whose size cannot be read counts as 0, so it does not stop the check; in an import,
    // the reading that follows deals with it.
    files.push_back({path, error ? 0 : static_cast<std::uint64_t>(bytes)});
  }
  if (const std::optional<std::string> message = TooLargeForMemory(name, files, *available))
    throw TableError(*message);
}

}  // namespace quellon

namespace quellon {

namespace {

TrialImport ImportAt(const std::string& name, const ImportSettings& settings,
                     const Regional& regional) {
  // Binary mode keeps the bytes as they are, which the later checks for signatures and encodings
  // rely on.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
      throw TableError("The file " + Quoted(path) + " cannot be read: " + std::strerror(errno) +
                       ".");
    return bytes;
  };
  // A single file skips the memory check. A folder holding just one file still takes the path
  // below and is imported as several.
  if (!IsFileNamePattern(name) && !IsFolder(name)) {
    if (!fs::is_regular_file(name))
      throw TableError("The file " + Quoted(name) + " does not exist.");
    const std::string bytes = read(name);
    return ImportFiles({TableFile{name, bytes}}, settings, false, regional, true);
  }
  const TableFileSet set = TableFilesAt(name);
  CheckFilesFit(name, set.paths);
  std::vector<std::string> contents;
  std::vector<TableFile> files;
  for (const std::string& path : set.paths) contents.push_back(read(path));
  // A second loop, so that contents no longer grows once a TableFile is made from it: growth could
  // move the strings and break any view into them.
  for (std::size_t k = 0; k < set.paths.size(); ++k) files.push_back({set.paths[k], contents[k]});
  return ImportFiles(files, settings, true, regional, true);
}

}  // namespace

Outcome<TrialImport> ImportTrialTableAt(const std::string& name, const ImportSettings& settings,
                                        const Regional& regional) {
  return Caught([&] { return ImportAt(name, settings, regional); }, name);
}

Outcome<TableFileSet> ListTableFiles(const std::string& name) {
  return Caught([&] { return TableFilesAt(name); }, name);
}

// No error means that the files fit or that the available memory is unknown.
std::optional<Error> CheckTableFilesFit(std::string_view name,
                                        const std::vector<std::string>& paths) {
  return CaughtError([&] { CheckFilesFit(name, paths); }, name);
}

}  // namespace quellon
