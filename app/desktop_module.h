// The desktop module (windows and figures), loaded at run time from beside the program.
#pragma once

#include <string>
#include <vector>

#include "app/batch_run.h"
#include "quellon/figure_options.h"
#include "quellon/text_to_number.h"

extern "C" {
using QuellonRunDesktop = int (*)(const char* programName, const std::vector<std::string>* params,
                                  const quellon::Regional* separators);
using QuellonWriteGroupFigure = void (*)(const quellon::AnalysisResult* result,
                                         const quellon::ReportOptions* report,
                                         const std::string* fileName, int kind,
                                         const quellon::FigureOptions* options);
using QuellonWriteComparisonFigure = void (*)(const quellon::Comparison* comparison,
                                              const quellon::ReportOptions* report,
                                              const std::string* fileName,
                                              const quellon::FigureOptions* options);
using QuellonWritePlanFigure = void (*)(const quellon::PlanResult* plan,
                                        const quellon::PlanReportOptions* report,
                                        const std::string* fileName,
                                        const quellon::FigureOptions* options);
}

namespace quellon {

// Loads a module (libNAME.so) beside the program (the build), where an installation puts it
// relative to the program, or from the library search path; nothing, with the reason, when
// none loads.
void* LoadModule(const char* programPath, const std::string& name, std::string& error);

// Loads the module once; nothing when it cannot be found or loaded (the reason in `error`).
QuellonRunDesktop LoadRunDesktop(const char* programPath, std::string& error);
int (*LoadProbeScreen(const char* programPath, std::string& error))(int);
QuellonWriteGroupFigure LoadWriteGroupFigure(const char* programPath, std::string& error);

// A figure writer for the batch run that loads the module when the first figure is due.
FigureWriter LazyFigureWriter(const char* programPath);
PlanFigureWriter LazyPlanFigureWriter(const char* programPath);
ComparisonFigureWriter LazyComparisonFigureWriter(const char* programPath);

}  // namespace quellon
