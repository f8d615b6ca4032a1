#include "ui/desktop.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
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

int RunDesktop(const char* programName, const std::vector<std::string>& params,
               const Regional& separators) {
  // The command line is the program's own: the toolkit is given none of it.
  int qtArgc = 1;
  char* qtArgv[] = {const_cast<char*>(programName), nullptr};
  QApplication app(qtArgc, qtArgv);
  // The window class (X11) and the application id (Wayland) match the desktop entry, so
  // the dock groups the window with its launcher.
  QCoreApplication::setApplicationName(QStringLiteral("Quellon"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quellon.Quellon"));

  // One parameter that names a readable file is a file to open, as a file manager passes
  // it; anything else goes to the command line's own reading.
  QString openAtStart;
  std::vector<std::string> scanned = params;
  if (params.size() == 1) {
    const QFileInfo file(QFile::decodeName(params[0].c_str()));
    if (file.isFile() && file.isReadable()) {
      openAtStart = file.absoluteFilePath();
      scanned.clear();
    }
  }

  QtDialogs dialogs;
  CommandLineState commandLine;
  ScanCommandLine(scanned, separators, commandLine, [&](std::string_view text) {
    dialogs.Message(nullptr, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
  for (const std::string& notice : commandLine.Notices)
    std::fprintf(stderr, "%s\n", notice.c_str());
  std::fflush(stderr);

  auto endProcess = [](int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  };
  MainWindow mainWindow(separators, commandLine, dialogs, endProcess);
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
  if (!openAtStart.isEmpty())
    QTimer::singleShot(0, &mainWindow, [&] { mainWindow.OpenFileNamed(openAtStart); });
  app.exec();
  return 0;
}

}  // namespace quellon
