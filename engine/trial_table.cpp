#include "engine/trial_table.h"

#include <cstdint>

namespace quellon {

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

}  // namespace

std::string DecodeTableText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), true);
  return std::string(bytes);
}

char DetectDelimiter(std::string_view text) {
  const std::string_view header = text.substr(0, text.find_first_of("\r\n"));
  if (header.find('\t') != std::string_view::npos) return '\t';
  if (header.find(';') != std::string_view::npos) return ';';
  return ',';
}

TableReader::TableReader(std::string_view text) : text_(text), delimiter_(DetectDelimiter(text)) {}

bool TableReader::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  // Empty lines between records are skipped.
  while (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
  if (pos_ >= text_.size()) return false;
  row_ = line_;
  std::size_t nUnquoted = 0;
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  for (;;) {
    std::size_t p = pos_;
    if (p < size && data[p] == '"') {
      // A quoted field: up to the closing quote; doubled quotes stand for one.
      if (nUnquoted == unquoted_.size()) unquoted_.emplace_back();
      std::string* field = &unquoted_[nUnquoted++];
      field->clear();
      ++p;
      for (;;) {
        const std::size_t q = text_.find('"', p);
        if (q == std::string_view::npos)
          throw TableError("Row " + std::to_string(row_) + ": a quoted field is not closed.");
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
      while (p < size && data[p] != delimiter_ && data[p] != '\r' && data[p] != '\n')
        *field += data[p++];
      fields.emplace_back(*field);
    } else {
      std::size_t q = p;
      while (q < size && data[q] != delimiter_ && data[q] != '\r' && data[q] != '\n') ++q;
      fields.emplace_back(data + p, q - p);
      p = q;
    }
    if (p < size && data[p] == delimiter_) {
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
