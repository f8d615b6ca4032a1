#include "quellon/table_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quellon {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  const std::size_t n = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < n; i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
  }
  if (bytes.size() % 2 != 0) AppendUtf8(out, 0xFFFD);  // a byte left over
  return out;
}

// Windows-1252's characters for the bytes 0x80..0x9F; the five bytes it leaves undefined
// keep their own code point, as browsers read them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else
      AppendUtf8(out, b < 0xA0 ? char32_t{Cp1252High[b - 0x80]} : char32_t{b});
  }
  return out;
}

// The offset just past the line that starts at `pos` (its CR LF, LF or CR included).
std::size_t NextLine(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return text.size();
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Plain ASCII goes 32 bytes at a time.
    while (end - p >= 32) {
      std::uint64_t words[4];
      std::memcpy(words, p, 32);
      if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) break;
      p += 32;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t c, min;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

std::string DecodeTableText(std::string_view bytes, std::string* encoding) {
  auto named = [&](const char* name, std::string text) {
    if (encoding != nullptr) *encoding = name;
    return text;
  };
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return named("UTF-8 with byte-order mark", std::string(bytes.substr(3)));
  if (bytes.substr(0, 2) == "\xFF\xFE")
    return named("UTF-16 LE", FromUtf16(bytes.substr(2), false));
  if (bytes.substr(0, 2) == "\xFE\xFF") return named("UTF-16 BE", FromUtf16(bytes.substr(2), true));
  if (IsValidUtf8(bytes)) return named("UTF-8", std::string(bytes));
  return named("Windows-1252", FromWindows1252(bytes));
}

namespace {

// Finds the header row of a decoded table: `skipRows` lines before it, or with GuessSkipRows
// the first line unless it is a title.
void SkipToHeader(TableText& table, int skipRows) {
  const std::string_view text = table.Text();
  if (skipRows == GuessSkipRows) {
    // A header names at least the three columns used, so it holds delimiters; a line before
    // it that shares none of the next line's delimiters is a title, not the header.
    const std::size_t second = NextLine(text, 0);
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    const std::string_view next = text.substr(second, NextLine(text, second) - second);
    bool shared = false, any = false;
    for (const char d : {'\t', ';', ','}) {
      if (next.find(d) == std::string_view::npos) continue;
      any = true;
      shared = shared || first.find(d) != std::string_view::npos;
    }
    if (any && !shared && !first.empty()) {
      table.headerStart = second;
      table.skippedLines = 1;
      table.skippedByGuess = true;
    }
    return;
  }
  for (int k = 0; k < skipRows && table.headerStart < text.size(); ++k) {
    table.headerStart = NextLine(text, table.headerStart);
    ++table.skippedLines;
  }
}

}  // namespace

TableText ReadTableText(std::string_view bytes, int skipRows) {
  TableText table;
  // UTF-8 is used in place; only other encodings are converted into a text of their own.
  const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
  if (bom || (!utf16 && IsValidUtf8(bytes))) {
    table.encoding = bom ? "UTF-8 with byte-order mark" : "UTF-8";
    table.utf8Bytes = bytes.substr(bom ? 3 : 0);
  } else {
    table.convertedText = DecodeTableText(bytes, &table.encoding);
    table.converted = true;
  }
  SkipToHeader(table, skipRows);
  return table;
}

TableText TableTextFrom(std::string text, std::string encoding, int skipRows) {
  TableText table;
  table.encoding = std::move(encoding);
  table.convertedText = std::move(text);
  table.converted = true;
  SkipToHeader(table, skipRows);
  return table;
}

char DetectDelimiter(std::string_view text) {
  const std::string_view header = text.substr(0, text.find_first_of("\r\n"));
  if (header.find('\t') != std::string_view::npos) return '\t';
  if (header.find(';') != std::string_view::npos) return ';';
  if (header.find(',') != std::string_view::npos) return ',';
  // Names separated by blanks only: text aligned in columns.
  const std::size_t first = header.find_first_not_of(' ');
  const std::size_t last = header.find_last_not_of(' ');
  if (first != std::string_view::npos &&
      header.substr(first, last - first + 1).find(' ') != std::string_view::npos)
    return ' ';
  return ',';
}

TableReader::TableReader(std::string_view text, long long firstLine, bool emptyRuns)
    : text_(text), line_(firstLine), delimiter_(DetectDelimiter(text)), emptyRuns_(emptyRuns) {
  endsField_[static_cast<unsigned char>(delimiter_)] = true;
  endsField_['\r'] = endsField_['\n'] = true;
}

bool TableReader::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  const bool blanks = delimiter_ == ' ';
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  // Empty lines between records are skipped (in aligned text, lines of blanks too, and the
  // blanks before a record's first field).
  while (pos_ < text_.size() &&
         (text_[pos_] == '\r' || text_[pos_] == '\n' || (blanks && isBlank(text_[pos_])))) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    if (text_[pos_] == '\r' || text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  if (pos_ >= text_.size()) return false;
  row_ = line_;
  moreFields_ = false;
  std::size_t nUnquoted = 0;
  // Fields beyond the most kept are read past; only whether one holds text is noted.
  auto past = [&](std::string_view field) {
    if (field.find_first_not_of(" \t") != std::string_view::npos) moreFields_ = true;
  };
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  for (;;) {
    std::size_t p = pos_;
    if (p < size && data[p] == '"') {
      // A quoted field: up to the closing quote; doubled quotes stand for one. The usual
      // one, with neither, is its text in place.
      std::size_t close = p + 1;
      while (close < size && data[close] != '"' && data[close] != '\r' && data[close] != '\n')
        ++close;
      const std::size_t after = close + 1;
      if (close < size && data[close] == '"' &&
          (after == size || data[after] == delimiter_ || data[after] == '\r' ||
           data[after] == '\n' || (blanks && isBlank(data[after])))) {
        const std::string_view field(data + p + 1, close - p - 1);
        if (fields.size() < maxFields_)
          fields.emplace_back(field);
        else
          past(field);
        p = after;
      } else {
        const bool kept = fields.size() < maxFields_;
        if (kept && nUnquoted == unquoted_.size()) unquoted_.emplace_back();
        std::string* field = kept ? &unquoted_[nUnquoted++] : &scratch_;
        field->clear();
        ++p;
        for (;;) {
          const std::size_t q = text_.find('"', p);
          if (q == std::string_view::npos) {
            failure_ = "Row " + std::to_string(row_) + ": a quoted field is not closed.";
            fields.clear();
            pos_ = size;
            return false;
          }
          for (std::size_t k = p; k < q; ++k)
            if (data[k] == '\n' || (data[k] == '\r' && (k + 1 >= size || data[k + 1] != '\n')))
              ++line_;
          field->append(data + p, q - p);
          p = q + 1;
          if (p < size && data[p] == '"') {
            *field += '"';
            ++p;
            continue;
          }
          break;
        }
        // Text between the closing quote and the delimiter is kept, as spreadsheets do.
        while (p < size && data[p] != delimiter_ && !(blanks && data[p] == '\t') &&
               data[p] != '\r' && data[p] != '\n')
          *field += data[p++];
        if (kept)
          fields.emplace_back(*field);
        else
          past(*field);
      }
    } else {
      std::size_t q = p;
      if (blanks) {
        while (q < size && !isBlank(data[q]) && data[q] != '\r' && data[q] != '\n') ++q;
      } else {
        // One look-up per byte: the delimiter and the line ends end a field.
        while (q < size && !endsField_[static_cast<unsigned char>(data[q])]) ++q;
      }
      if (emptyRuns_ && q > p && data[p] == EmptyRunMark) {
        // A run of empty cells: as many as fit, the rest read past (they hold nothing).
        std::size_t count = 0;
        for (std::size_t k = p + 1; k < q && data[k] >= '0' && data[k] <= '9'; ++k)
          count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(data[k] - '0'),
                                        MaxTableColumns + 1);
        fields.insert(fields.end(),
                      std::min(count, maxFields_ - std::min(maxFields_, fields.size())),
                      std::string_view());
      } else if (fields.size() < maxFields_) {
        fields.emplace_back(data + p, q - p);
      } else {
        past(std::string_view(data + p, q - p));
      }
      p = q;
    }
    if (blanks && p < size && isBlank(data[p])) {
      // A run of blanks is one delimiter; blanks before the line's end delimit nothing.
      while (p < size && isBlank(data[p])) ++p;
      if (p < size && data[p] != '\r' && data[p] != '\n') {
        pos_ = p;
        continue;
      }
    } else if (p < size && data[p] == delimiter_) {
      pos_ = p + 1;
      continue;
    }
    // The end of the record: its line end, or the end of the text.
    if (p < size && data[p] == '\r') {
      ++p;
      if (p < size && data[p] == '\n') ++p;
      ++line_;
    } else if (p < size && data[p] == '\n') {
      ++p;
      ++line_;
    }
    pos_ = p;
    return true;
  }
}

}  // namespace quellon
