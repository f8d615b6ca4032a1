// What an import of a trial table kept and why it left rows out, as a CSV table.
#pragma once

#include <string>

#include "quellon/trial_table.h"

namespace quellon {

// Header subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions,
// repeated_headers,skipped_lines,encoding; one row per subject, then the row "total" (which
// also counts rows without a subject, and alone fills the last three columns: rows equal to
// the header, lines before it, the encoding read). A table of several files has the column
// file after label: the files each subject's rows came from, joined by "; ". RFC 4180, CR LF
// line ends, as the results CSV.
std::string ImportSummaryCsv(const TrialImport& table);

// One line on how the table was read: "Read as Windows-1252. 1 line before the header
// skipped (not a header row). 2 repeated header rows skipped."
std::string ImportNotes(const TrialImport& table);

// The live counts of an import with these settings, as the import dialog and the page show
// them: "20 subjects. Trials kept: X 1000, Y 1000, XY 1000. Not used: ..." with the repeated
// headers, the catch trials (when a catch value is given) and the few-trials warning.
std::string ImportCountsText(const TrialImport& table, const ImportSettings& settings);

}  // namespace quellon
