// Statistics in sentences as APA writes them: t with its df, p to three decimals with
// "p < .001", no leading zero where a value cannot exceed 1; plain text that statcheck reads
// (the HTML's italics are tags around the letters only).
#pragma once

#include <string>

namespace quellon {

// ".15" for the .15 percentile point; ".125" where it needs three places.
std::string ApaProportion(double value);
// "<i>t</i>(19) = 3.21"; a df that is not whole with two decimals: "<i>t</i>(27.43)".
std::string ApaT(double t, double df);
// "= .004", "&lt; .001", "&gt; .999" (HTML): a p after its name.
std::string ApaPValue(double p);
// "<i>p</i> = .004", "<i>p</i> &lt; .001" (HTML).
std::string ApaPClause(double p);
// A number of ms with two decimals ("12.30 ms").
std::string ApaMs(double ms);

}  // namespace quellon
