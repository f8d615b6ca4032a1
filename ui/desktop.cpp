#include "ui/desktop.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "ui/commandline.h"
#include "ui/data_format.h"
#include "ui/dialogs.h"
#include "ui/import_summary_window.h"
#include "ui/percentiles_error_form.h"
#include "ui/plot.h"
#include "ui/results.h"
#include "ui/results_explanation.h"
#include "ui/welcome.h"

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
  TFormResults formResults(state, commandLine, dialogs, endProcess);
  TFormHelp formHelp(&formResults);
  TFormDataFileFormat formDataFileFormat(&formResults);
  TFormCommandline formCommandline(&formResults);
  TFormResultsExplanation formResultsExplanation(&formResults);
  TPercentilesErrorTForm percentilesErrorTForm(&formResults);
  TFormPlot formPlot(&formResults, dialogs);
  TFormImportSummary formImportSummary(&formResults, dialogs);
  formResults.SetInfoWindows({&formHelp, &formDataFileFormat, &formCommandline,
                              &formResultsExplanation, &percentilesErrorTForm, &formPlot,
                              &formImportSummary});

  formResults.ShowCentred();
  app.exec();
  return 0;
}

}  // namespace quellon
