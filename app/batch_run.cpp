#include "app/batch_run.h"

#include "engine/analysis_run.h"
#include "report/results_report.h"

namespace quellon {

void RunFromCommandLine(RunState& state, const CommandLineState& cl, BatchHost& host,
                        const FigureWriter& writeFigure) {
  host.LoadDataFile(cl.InputFileName);
  if (cl.PctsGiven) host.SetNPctilesText(cl.PctsText);
  const bool analysed = PrepareAnalysis(state, host);
  if (analysed) WriteResults(state, host);
  host.SaveResultsFile(cl.OutputFileName);
  if (analysed && cl.PlotGiven && writeFigure)
    writeFigure(state, cl.InputFileName, cl.PlotFileName);
}

}  // namespace quellon
