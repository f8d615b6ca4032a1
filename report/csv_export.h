// Cells of the CSV tables: RFC 4180, numbers with a period in their shortest exact form.
#pragma once

#include <string>
#include <string_view>

namespace quellon {

// A field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The shortest text that reads back as the same double, always with a period.
std::string CsvNumber(double value);

}  // namespace quellon
