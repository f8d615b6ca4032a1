/*
 * Turns a finished run's state into the library's result value and sets its ok flag to true.
 */
#include "report/analysis_snapshot.h"

#include "engine/analysis_result.h"

namespace quellon {

AnalysisSnapshot TakeSnapshot(const RunState& state, const std::string& dataFileName,
                              const std::vector<std::string>& labels) {
  AnalysisSnapshot result = ResultOf(state, dataFileName, labels);
  result.ok = true;
  return result;
}

}  // namespace quellon
