/// \file
/// Reading a trial table as experiment software writes it: a header row, then one row per
/// trial, fields separated by a tab, a semicolon or a comma, quoted as in RFC 4180.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/message_text.h"

namespace quellon {

/// A cell without the blanks and tabs around it.
/// (Inline: every cell the import reads goes through it.)
inline std::string_view TrimCell(std::string_view cell) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
  return cell;
}

/// True when the texts are equal but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// The table's text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 LE or BE with its
/// byte-order mark is converted (unpaired surrogates become U+FFFD). Text without a
/// byte-order mark that is not valid UTF-8 is read as Windows-1252, the encoding Excel on
/// Windows saves CSV files in. `encoding`, when given, receives the name of what was read.
std::string DecodeTableText(std::string_view bytes, std::string* encoding = nullptr);

/// True when the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

/// The delimiter the header row uses: tab if it has one, else semicolon, else comma.
char DetectDelimiter(std::string_view text);

/// A table's decoded text and where its header row starts. Some programs write lines before
/// the header (E-DataAid's Excel layout writes the path of the .edat file first).
/// UTF-8 bytes are used where they are, not copied: the bytes given to ReadTableText must
/// outlive it.
struct TableText {
  std::string encoding;  ///< "UTF-8", "UTF-8 with byte-order mark", "UTF-16 LE", ...
  std::size_t headerStart = 0;
  long long skippedLines = 0;   ///< lines before the header row
  bool skippedByGuess = false;  ///< guessed by ReadTableText, not asked for
  bool converted = false;       ///< the text is `convertedText`, not the bytes themselves
  std::string_view utf8Bytes;   ///< the file's bytes past a byte-order mark, when UTF-8
  std::string convertedText;    ///< the text as UTF-8, when the bytes were not
  /// Made from another format (a workbook, JSON): an unquoted field of EmptyRunMark and a
  /// count stands for that many empty cells.
  bool emptyRuns = false;
  /// The whole file as UTF-8.
  std::string_view Text() const { return converted ? std::string_view(convertedText) : utf8Bytes; }
  std::string_view FromHeader() const { return Text().substr(headerStart); }
  long long HeaderRow() const { return skippedLines + 1; }  // its line in the file
};

/// Asks for no lines to skip: the first line is skipped when it is not a header row.
inline constexpr int GuessSkipRows = -1;

/// Decodes the bytes and skips `skipRows` lines before the header row; with GuessSkipRows, a
/// first line that holds none of the delimiters of the second line is skipped.
TableText ReadTableText(std::string_view bytes, int skipRows = GuessSkipRows);

/// A table made from another format (a workbook's sheet, a JSON file) as tab-delimited
/// UTF-8 text, which the table keeps; `encoding` names what it was read from.
TableText TableTextFrom(std::string text, std::string encoding, int skipRows = GuessSkipRows);

/// The byte that starts a run of empty cells in text made from a workbook or a JSON file
/// (ASCII's record separator, which no cell of such text holds unquoted).
inline constexpr char EmptyRunMark = '\x1E';

/// The most columns a table may have (named ones; empty ones at the end do not count).
inline constexpr std::size_t MaxTableColumns = 100000;

/// Reads the records of a decoded table one at a time. Line ends are CR LF, LF or CR; quoted
/// fields may hold delimiters, doubled quotes and line breaks. Empty lines are skipped. The
/// delimiter is the header row's: a tab, else a semicolon, else a comma, else runs of blanks
/// (text aligned in columns, as MATLAB's fprintf and PsyToolkit write it: blanks and tabs
/// around fields then delimit nothing, and Delimiter() is ' ').
class TableReader {
 public:
  /// `text` starts with the header row, which is line `firstLine` of the file; `emptyRuns`:
  /// text made from another format, whose runs of empty cells are expanded (TableText).
  explicit TableReader(std::string_view text, long long firstLine = 1, bool emptyRuns = false);
  explicit TableReader(const TableText& table)
      : TableReader(table.FromHeader(), table.HeaderRow(), table.emptyRuns) {}

  char Delimiter() const { return delimiter_; }
  /// The next record's fields, views valid until the next call; false at the end, and when
  /// a quoted field is never closed (then Failure() says so).
  bool Next(std::vector<std::string_view>& fields);
  /// Why the reading stopped before the end; empty when it did not.
  const std::string& Failure() const { return failure_; }
  /// The line of the file where the last record read starts (the header is row 1).
  long long Row() const { return row_; }
  /// At most this many fields of a record are kept (MaxTableColumns until set); whether one
  /// of the fields beyond them holds more than blanks is MoreFields(). A line of a million
  /// delimiters so costs no more memory than its bytes.
  void SetMaxFields(std::size_t count) { maxFields_ = count; }
  bool MoreFields() const { return moreFields_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  long long line_ = 1;  ///< the line at pos_
  long long row_ = 0;
  char delimiter_;
  bool emptyRuns_;
  std::size_t maxFields_ = MaxTableColumns;
  bool moreFields_ = false;
  std::array<bool, 256> endsField_{};  ///< the delimiter, CR and LF
  std::deque<std::string> unquoted_;   ///< fields that needed their quotes removed (stable)
  std::string scratch_;                ///< a quoted field read past
  std::string failure_;
};

}  // namespace quellon
