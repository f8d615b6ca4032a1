// Start-up without a screen: the option scan and the batch run, with no GUI toolkit.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_run.h"
#include "quellon/text_to_number.h"

namespace quellon {

// Runs the program for the parameters (without the program's name) and returns the exit
// code: 0 after a batch run that reached its end, 1 after a fatal analysis error, 2 after
// an error of the default error report or a command line that is not a batch run.
int RunHeadless(const std::vector<std::string>& params, const Regional& regional, std::FILE* out,
                std::FILE* err, const FigureWriter& writeFigure = {},
                const PlanFigureWriter& writePlanFigure = {},
                const ComparisonFigureWriter& writeComparisonFigure = {});

// The same with the host given: its messages, files and data come from where the host takes
// them (standard error and real files for RunHeadless, memory for the page). `result`, when
// given, receives the result of a successful analysis (and stays empty after a failed one).
int RunBatch(const std::vector<std::string>& params, const Regional& regional, BatchHost& host,
             std::FILE* out, const FigureWriter& writeFigure = {},
             std::optional<AnalysisResult>* result = nullptr);

// Prints the usage ("--help") or the version ("--version") on `out`; the exit code.
int PrintInformation(std::string_view request, std::FILE* out);

}  // namespace quellon
