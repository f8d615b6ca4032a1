// Pieces of the HTML report: escaping, the document's frame with its style sheet, tables
// and preformatted text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellon {

// Text as HTML: & < > " and ' escaped; bytes that are not valid UTF-8 become U+FFFD, so that
// a file name in another encoding cannot break the document.
std::string HtmlEscape(std::string_view text);

// A number in a table or sentence: `decimals` places with a period; "n/a" for NaN, "inf" and
// "-inf" where infinite.
std::string HtmlNumber(double value, int decimals);
// A p in a table: four places, "&lt; .0001" below (never 0.0000).
std::string HtmlPValue(double p);

// The document up to <body> (with its style sheet) and after the last section.
std::string HtmlDocumentStart(const std::string& title);
std::string HtmlDocumentEnd();

// Lines of the text report, as they are, in a <pre> block.
std::string HtmlPre(const std::vector<std::string>& lines, const std::string& cls = "");

// A table: a header row and rows of cells (already HTML); `numeric` right-aligns the columns
// from the second on.
std::string HtmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows,
                      const std::string& cls = "", bool numeric = true);

}  // namespace quellon
