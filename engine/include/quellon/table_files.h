/// \file
/// The files a data-file name stands for when it names several: a folder of per-participant
/// files, or a pattern of file names ("data/*.log") that the program expands itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/messages.h"

namespace quellon {

/// The endings of the files a folder's table is read from (upper or lower case).
inline constexpr const char* TableFileEndings[] = {".csv", ".tsv",  ".txt",
                                                   ".dat", ".xlsx", ".json"};

struct TableFileSet {
  std::vector<std::string> paths;  ///< in name order
  long long passedOver = 0;        ///< files of the folder with other endings, or hidden
};

/// True when the name holds * or ? in its last part: a pattern of file names.
bool IsFileNamePattern(std::string_view name);

/// True when `name` is an existing folder.
bool IsFolder(const std::string& name);

/// The table files of a folder, or the files a pattern matches (* any run of characters, ?
/// one character; in the last part of the name only), in name order. Hidden files (".x") and
/// Excel's lock files ("~$x") are passed over. The error when there are none.
Outcome<TableFileSet> ListTableFiles(const std::string& name);

/// The same choice among files known by their paths (a page's dropped files): nothing when
/// `name` is neither a pattern nor a folder of any of them.
Outcome<std::optional<TableFileSet>> TableFilesAmong(const std::string& name,
                                                     const std::vector<std::string>& paths);

/// The note that a folder's other files were passed over; empty when none were.
std::string PassedOverFilesNote(const TableFileSet& set, std::string_view folder);

/// A file of a table and its size.
struct SizedFile {
  std::string path;
  std::uint64_t bytes = 0;
};

/// The message refusing files whose reading needs more memory than `available` bytes (a
/// table takes about twice its files' size, and 32 MB more), naming the largest files
/// without which the rest would fit; nothing when they fit. `name`: the folder or pattern.
std::optional<std::string> TooLargeForMemory(std::string_view name, std::vector<SizedFile> files,
                                             std::uint64_t available);

/// The error with that message for the files at `paths`, with the memory there is now
/// (nothing is checked where the system does not say); nothing when they fit.
std::optional<Error> CheckTableFilesFit(std::string_view name,
                                        const std::vector<std::string>& paths);

/// True when `text` matches the pattern (* and ?), byte by byte.
bool MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace quellon
