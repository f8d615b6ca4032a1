// Reading and saving whole files. File names are used as the exact bytes given.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quellon/message_text.h"

namespace quellon {

class FileError : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes a data file may hold: beyond it (or from an endless stream) reading stops.
inline constexpr std::size_t MaxDataFileBytes = std::size_t{1} << 30;

// The bytes of a data file; FileError when it cannot be opened or read, or when it holds
// more than `limit` bytes.
std::string ReadDataFileBytes(const std::string& fileName, std::size_t limit = MaxDataFileBytes);

// The one routine through which every file of the program is saved. A regular file (or one
// that does not exist yet) is replaced whole, whatever folder it is in: the bytes go to a
// temporary file beside it, every write, the flush and the sync are checked, and only then is
// it renamed into place; on any failure the old file is untouched and no temporary is left
// (temporaries of killed runs in that folder are removed). Symbolic links are followed, also
// to a file not there yet, so the file at their end is replaced or created and the links
// stay. An existing file that is not a regular file (a device such as /dev/null, a FIFO with a
// reader), or a name of the process's open descriptors (/dev/stdout, /proc/self/fd/1), is
// written in place. Nothing is created under /dev/ (but /dev/shm/) or /proc/. A file-size
// limit fails the save instead of ending the process.
// FileError "Unable to create file ..." on any failure.
void SaveFileBytes(const std::string& fileName, std::string_view bytes);

// The path at the end of the file name's symbolic links, followed as text, so a link to a
// file not there yet gives that file's name; the name itself when it is no link.
std::string FollowLinks(const std::string& fileName);

// The name with its folder resolved to an absolute path (the file itself need not exist).
std::string AbsoluteName(const std::string& fileName);

}  // namespace quellon
