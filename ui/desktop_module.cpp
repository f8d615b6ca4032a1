// The entry points of the desktop module. The program loads it only when it shows windows
// or draws a figure, so a run without a screen never loads the GUI toolkit.
#include <QtGlobal>
#include <string>
#include <vector>

#include "app/desktop_module.h"
#include "ui/desktop.h"
#include "ui/figure_painter.h"

extern "C" Q_DECL_EXPORT int quellon_run_desktop(const char* programName,
                                                 const std::vector<std::string>* params,
                                                 quellon::RunState* state) {
  return quellon::RunDesktop(programName, *params, *state);
}

extern "C" Q_DECL_EXPORT void quellon_write_group_figure(const quellon::RunState* state,
                                                         const std::string* dataFileName,
                                                         const std::string* fileName) {
  quellon::WriteGroupFigure(*state, *dataFileName, *fileName);
}
