/*
 * Stores a failure's cause and help as one pair, and builds the subject names for messages.
 */
#include "core/failure_cause.h"

#include "quellon/subject_label.h"

namespace quellon {

void RecordFailure(AnalysisWork& state, std::string cause, std::string help) {
  // An empty cause leaves the pair open to a later call.
  if (!state.FailureCause.empty()) return;
  state.FailureCause = std::move(cause);
  state.FailureHelp = std::move(help);
}

std::string SubjectName(const AnalysisWork& state, int subject) {
  return "subject " + std::to_string(subject) + LabelSuffix(state.SubjectLabels, subject);
}

}  // namespace quellon
