// Reading and saving whole text files, with the file errors of the default error report.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quellon {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the file; FileError when it cannot be opened for reading.
std::string ReadFileBytes(const std::string& fileName);

// Replaces the file with `bytes` atomically: written beside it and renamed into place, so
// a failed or interrupted save leaves an existing file whole. FileError when it cannot be
// created or written.
void SaveFileBytes(const std::string& fileName, std::string_view bytes);

}  // namespace quellon
