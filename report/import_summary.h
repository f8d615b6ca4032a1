// What an import of a trial table kept and why it left rows out, as a CSV table.
#pragma once

#include <string>

#include "engine/trial_import.h"

namespace quellon {

// Header subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions,
// repeated_headers,skipped_lines,encoding; one row per subject, then the row "total" (which
// also counts rows without a subject, and alone fills the last three columns: rows equal to
// the header, lines before it, the encoding read). RFC 4180, CR LF line ends, as the results
// CSV.
std::string ImportSummaryCsv(const TrialImport& table);

// One line on how the table was read: "Read as Windows-1252. 1 line before the header
// skipped (not a header row). 2 repeated header rows skipped."
std::string ImportNotes(const TrialImport& table);

}  // namespace quellon
