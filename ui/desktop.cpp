#include "ui/desktop.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "ui/command_line_window.h"
#include "ui/data_format_window.h"
#include "ui/dialogs.h"
#include "ui/import_summary_window.h"
#include "ui/main_window.h"
#include "ui/percentiles_error_window.h"
#include "ui/plot_window.h"
#include "ui/results_explanation_window.h"
#include "ui/welcome_window.h"

namespace quellon {

int RunDesktop(const char* programName, const std::vector<std::string>& params, RunState& state) {
  // The command line is the program's own: the toolkit is given none of it.
  int qtArgc = 1;
  char* qtArgv[] = {const_cast<char*>(programName), nullptr};
  QApplication app(qtArgc, qtArgv);

  QtDialogs dialogs;
  CommandLineState commandLine;
  ScanCommandLine(params, state, commandLine, [&](std::string_view text) {
    dialogs.Message(nullptr, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
  for (const std::string& notice : commandLine.Notices)
    std::fprintf(stderr, "%s\n", notice.c_str());
  std::fflush(stderr);

  auto endProcess = [](int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  };
  MainWindow mainWindow(state, commandLine, dialogs, endProcess);
  WelcomeWindow welcome(&mainWindow);
  DataFormatWindow dataFormat(&mainWindow);
  CommandLineWindow commandLineHelp(&mainWindow);
  ResultsExplanationWindow explanation(&mainWindow);
  PercentilesErrorWindow percentilesError(&mainWindow);
  PlotWindow plot(&mainWindow, dialogs);
  ImportSummaryWindow importSummary(&mainWindow, dialogs);
  mainWindow.SetInfoWindows({&welcome, &dataFormat, &commandLineHelp, &explanation,
                             &percentilesError, &plot, &importSummary});

  mainWindow.ShowCentred();
  app.exec();
  return 0;
}

}  // namespace quellon
