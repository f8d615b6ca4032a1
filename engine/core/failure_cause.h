// The first cause of a failed analysis, in words, and what helps: the last line of a failed
// batch run is made of them.
#pragma once

#include <string>

#include "core/analysis_work.h"

namespace quellon {

// Keeps the first cause and its help in FailureCause and FailureHelp; later ones are not
// kept. PrepareAnalysis clears both.
void RecordFailure(AnalysisWork& state, std::string cause, std::string help);

// "subject 3", with its label from a trial table: "subject 3 (P03)".
std::string SubjectName(const AnalysisWork& state, int subject);

}  // namespace quellon
