/*
 * Makes foreign text fit to show inside a message and words exceptions for the user. PrintableText
 * walks the text one UTF-8 character at a time and writes invalid bytes and control characters as
 * hex escapes. Quoted puts the result in quotation marks, and MessageFor uses that to name what
 * was being worked on.
 */
#include "quellon/message_text.h"

#include <new>

namespace quellon {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s, char32_t& codePoint) {
  // Reads s[0] unchecked, so `s` must not be empty.
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, codePoint = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, codePoint = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, codePoint = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values beyond Unicode: C0 AF decodes to 0x2F, below the
  // 0x80 that two bytes must reach.
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

// Besides the control characters, U+2028 and U+2029 count because they separate lines.
bool ShownEscaped(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    // A plain char may be negative, which would spoil the index into `hex`.
    const auto b = static_cast<unsigned char>(ch);
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  while (!text.empty()) {
    // Counts characters read, not bytes written, so an escape counts once.
    if (chars == MaxQuotedChars) {
      out += "...";
      break;
    }
    char32_t c = 0;
    std::size_t n = Utf8SequenceLength(text, c);
    if (n == 0) {
      AppendEscaped(out, text.substr(0, 1));
      // Skips only the bad byte; reading resumes at the next one.
      n = 1;
    } else if (ShownEscaped(c)) {
      AppendEscaped(out, text.substr(0, n));
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n);
    ++chars;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += PrintableText(text);
  out += '"';
  return out;
}

std::string MessageFor(const std::exception& error, std::string_view subject) {
  // Comes first, so that a text already meant for the user passes unchanged.
  if (dynamic_cast<const UserFacing*>(&error) != nullptr) return error.what();
  const std::string what = subject.empty() ? std::string("this analysis") : Quoted(subject);
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
    return "There is not enough memory to read and analyse " + what +
           ": a run needs at most twice its data's size plus 50 MB. Close other programs or "
           "give the run more memory (ulimit -v, a job's memory request).";
  return "An internal error stopped the work on " + what +
         "; nothing more was read or written. Please report it, with the data and the options "
         "used.";
}

}  // namespace quellon
