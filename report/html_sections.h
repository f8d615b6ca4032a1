// The parts every HTML report has: the header, the data and how they were read, the methods'
// references (APA and BibTeX) and what reproduces the run.
#pragma once

#include <string>
#include <vector>

#include "quellon/html_report.h"

namespace quellon {

// The sources a methods paragraph cites.
enum class Source {
  Miller1982,
  Grice1984,
  Colonius2006,
  Kiesel2007,
  GondanHeckel2008,
  Gondan2010,
  Houpt2012,
  Quellon,
};

// "(Gondan, 2010)" style citations in a paragraph: the text as it is written there.
std::string Cite(Source source);
// Its author-year as a sentence's subject: "Houpt and Townsend (2012)".
std::string CiteNarrative(Source source);

std::string HtmlHeader(const std::string& heading, const HtmlReportContext& context);
std::string HtmlDataSection(const HtmlReportContext& context);
// The methods paragraph (already HTML) and the list of the sources it cites, in APA order.
std::string HtmlMethodsSection(const std::string& paragraph, std::vector<Source> sources);
std::string HtmlReproducibilitySection(const HtmlReportContext& context, const std::string& note);

}  // namespace quellon
