#include "app/batch_run.h"

#include "engine/analysis_run.h"
#include "report/results_report.h"

namespace quellon {

void RunFromCommandLine(RunState& state, const CommandLineState& cl, BatchHost& host) {
  host.LoadDataFile(cl.InputFileName);
  if (cl.PctsGiven) host.SetNPctilesText(cl.PctsText);
  if (PrepareAnalysis(state, host)) WriteResults(state, host);
  host.SaveResultsFile(cl.OutputFileName);
}

}  // namespace quellon
