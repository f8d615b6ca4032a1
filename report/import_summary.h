// What an import of a trial table kept and why it left rows out, as a CSV table.
#pragma once

#include <string>

#include "engine/trial_import.h"

namespace quellon {

// Header subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions; one row per
// subject, then the row "total" (which also counts filtered rows without a subject). RFC
// 4180, CR LF line ends, as the results CSV.
std::string ImportSummaryCsv(const TrialImport& table);

}  // namespace quellon
