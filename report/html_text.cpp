/*
 * Turns text, numbers, lines and tables into HTML and supplies the opening and closing of a
 * self-contained page. HtmlEscape is the base: it checks the text as UTF-8 one sequence at a time
 * and replaces what is invalid, and the title and preformatted lines pass through it. HtmlTable
 * and the class names do not, so their callers hand over finished HTML. HtmlDocumentStart leaves
 * the body open, and HtmlDocumentEnd must follow the last section.
 */
#include "report/html_text.h"

#include <cmath>

#include "quellon/format_fixed.h"

namespace quellon {

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is not valid there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  // char may be signed, so bytes are read as unsigned; otherwise those from 0x80 up could compare
  // as negative.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned min = 0;
  if (c < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms, and F5 and above would
  // pass U+10FFFF. A continuation byte cannot start a sequence either, so all of these return 0.
  if (c >= 0xC2 && c <= 0xDF)
    n = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4, min = 0x10000;
  else
    return 0;
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
  // within bounds.
  if (i + n > text.size()) return 0;
  // The shift keeps just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For C3 A9 that leaves 3, and adding the six bits 0x29 gives U+00E9.
  unsigned code = c & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // min catches overlong forms: E0 80 AF decodes to 0x2F, below 0x800. Surrogates are not
  // characters in UTF-8 and are refused as well.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The report's look: readable on a screen, and on paper when printed to PDF.
constexpr const char* StyleSheet = R"(
body{font-family:"Liberation Serif","Times New Roman",serif;max-width:52rem;margin:2rem auto;padding:0 1rem;line-height:1.45;color:#111}
h1{font-size:1.6rem;margin-bottom:.2rem}h2{font-size:1.25rem;margin-top:2rem;border-bottom:1px solid #999}
h3{font-size:1.05rem}p.meta{color:#444;margin-top:0}
table{border-collapse:collapse;margin:.6rem 0;font-family:"Liberation Sans",Arial,sans-serif;font-size:.85rem}
th,td{padding:.15rem .5rem;border-bottom:1px solid #ddd;text-align:left;vertical-align:top}
table.numeric td:not(:first-child),table.numeric th:not(:first-child){text-align:right}
thead th{border-bottom:1.5px solid #111}td.mark{color:#b00;font-weight:bold}
pre{font-family:"Liberation Mono","Courier New",monospace;font-size:.75rem;background:#f6f6f4;padding:.6rem;overflow-x:auto;white-space:pre}
svg.figure{width:100%;height:auto;max-width:44rem;display:block;margin:.8rem 0}
p.apa{background:#f3f6fa;padding:.5rem .7rem;border-left:3px solid #5577aa}
code{font-family:"Liberation Mono","Courier New",monospace;font-size:.85rem;word-break:break-all}
dl{display:grid;grid-template-columns:max-content auto;gap:.1rem 1rem}dt{font-weight:bold}dd{margin:0}
ol.references li{margin-bottom:.3rem}
@media print{body{max-width:none;margin:0}pre{white-space:pre-wrap}h2{break-after:avoid}svg.figure{break-inside:avoid}}
)";

}  // namespace

// The result fits both element content and quoted attributes, since both kinds of quote are
// replaced. Escaping twice would show the entities themselves.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i);
    // Only one byte is skipped, so reading resumes at the next possible start: C3 followed by "A"
    // gives one replacement character and then the "A".
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (n == 1) {
      switch (text[i]) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          // Control characters other than tab and line breaks have no place in the text.
          if (static_cast<unsigned char>(text[i]) < 0x20 && text[i] != '\t' && text[i] != '\n')
            out += "\xEF\xBF\xBD";
          else
            out += text[i];
      }
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

// NaN and infinities are given words before FormatFixed is reached.
std::string HtmlNumber(double value, int decimals) {
  if (std::isnan(value)) return "n/a";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return FormatFixed(value, 0, decimals, ".");
}

// Returns HTML, so it must not be escaped again: 0.00005 gives "&lt; .0001". NaN is tested first
// because its comparison with 0.0001 is false and it would go on to be formatted.
std::string HtmlPValue(double p) {
  if (std::isnan(p)) return "n/a";
  return p < 0.0001 ? "&lt; .0001" : FormatFixed(p, 0, 4, ".");
}

// The policy blocks scripts and everything loaded from elsewhere, allowing only inline styles and
// data: images. The style sheet is therefore embedded, and a linked font or script would not load.
std::string HtmlDocumentStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; img-src data:\">\n"
         "<title>" +
         HtmlEscape(title) + "</title>\n<style>" + StyleSheet + "</style>\n</head>\n<body>\n";
}

std::string HtmlDocumentEnd() {
  return "</body>\n</html>\n";
}

// Each line is escaped and ended with a newline; cls goes into the attribute as given.
std::string HtmlPre(const std::vector<std::string>& lines, const std::string& cls) {
  std::string out = cls.empty() ? "<pre>" : "<pre class=\"" + cls + "\">";
  for (const std::string& line : lines) out += HtmlEscape(line) + "\n";
  return out + "</pre>\n";
}

// Headers and cells are inserted as HTML, so callers escape user text first. numeric adds a class
// with which the style sheet right-aligns all columns but the first.
std::string HtmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows, const std::string& cls,
                      bool numeric) {
  std::string c = cls;
  if (numeric) c += c.empty() ? "numeric" : " numeric";
  std::string out = c.empty() ? "<table>" : "<table class=\"" + c + "\">";
  out += "<thead><tr>";
  for (const std::string& h : header) out += "<th>" + h + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (const std::vector<std::string>& row : rows) {
    out += "<tr>";
    // rfind from position 0 is a prefix test. A cell that starts with "<td" is kept whole, so it
    // can carry its own class; "12" becomes <td>12</td>.
    for (const std::string& cell : row)
      out += cell.rfind("<td", 0) == 0 ? cell : "<td>" + cell + "</td>";
    out += "</tr>\n";
  }
  return out + "</tbody></table>\n";
}

}  // namespace quellon
