// Reading a trial table as experiment software writes it: a header row, then one row per
// trial, fields separated by a tab, a semicolon or a comma, quoted as in RFC 4180.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quellon {

// A table that cannot be read; the message names the row and says what is wrong.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The table's text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 LE or BE with its
// byte-order mark is converted (unpaired surrogates become U+FFFD). Other bytes are kept.
std::string DecodeTableText(std::string_view bytes);

// The delimiter the header row uses: tab if it has one, else semicolon, else comma.
char DetectDelimiter(std::string_view text);

// Reads the records of a decoded table one at a time. Line ends are CR LF, LF or CR; quoted
// fields may hold delimiters, doubled quotes and line breaks. Empty lines are skipped.
class TableReader {
 public:
  explicit TableReader(std::string_view text);

  char Delimiter() const { return delimiter_; }
  // The next record's fields, views valid until the next call; false at the end.
  // TableError for a quoted field that is never closed.
  bool Next(std::vector<std::string_view>& fields);
  // The line of the file where the last record read starts (the header is row 1).
  long long Row() const { return row_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  long long line_ = 1;  // the line at pos_
  long long row_ = 0;
  char delimiter_;
  std::deque<std::string> unquoted_;  // fields that needed their quotes removed (stable)
};

}  // namespace quellon
