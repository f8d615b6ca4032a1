// The results as comma-separated values for R, Python or a spreadsheet: RFC 4180, UTF-8,
// CR LF line ends, numbers with a period in their shortest exact form.
#pragma once

#include <string>
#include <string_view>

#include "quellon/analysis.h"

namespace quellon {

// The header line alone: what a failed analysis leaves, so scripts see zero rows.
std::string CsvHeader();

// Header, one row per percentile point for the means, then each subject's rows.
std::string ResultsCsv(const AnalysisResult& analysis);

// A field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The shortest text that reads back as the same double, always with a period.
std::string CsvNumber(double value);

}  // namespace quellon
