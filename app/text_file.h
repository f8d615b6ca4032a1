// Reading and saving whole files. File names are used as the exact bytes given.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quellon {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes a data file may hold: beyond it (or from an endless stream) reading stops.
inline constexpr std::size_t MaxDataFileBytes = std::size_t{1} << 30;

// The bytes of a data file; FileError when it cannot be opened or read, or when it holds
// more than `limit` bytes.
std::string ReadDataFileBytes(const std::string& fileName, std::size_t limit = MaxDataFileBytes);

// The one routine through which every file of the program is saved. A regular file (or one
// that does not exist yet) is replaced whole: the bytes go to a temporary file beside it,
// every write, the flush and the sync are checked, and only then is it renamed into place;
// on any failure the old file is untouched and no temporary is left. A symbolic link is
// followed, so the file it points to is replaced and the link stays. An existing file that
// is not a regular file (a device such as /dev/null, a FIFO), or is reached through /dev/ or
// /proc/ (/dev/stdout redirected to a file), is written in place.
// FileError "Unable to create file ..." on any failure.
void SaveFileBytes(const std::string& fileName, std::string_view bytes);

}  // namespace quellon
