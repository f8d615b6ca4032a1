// The windows of the desktop program around scripted dialogs, for the window tests.
#pragma once

#include <QFile>
#include <QTest>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "fake_dialogs.h"
#include "ui/command_line_window.h"
#include "ui/data_format_window.h"
#include "ui/import_summary_window.h"
#include "ui/main_window.h"
#include "ui/percentiles_error_window.h"
#include "ui/plot_window.h"
#include "ui/results_explanation_window.h"
#include "ui/welcome_window.h"

namespace quellon {

// Thrown by the end-of-process callback in Program, so a test regains control where the real
// program would stop running, and can check the exit code it carries.
struct Ended {
  int exitCode;
};

// The windows as start-up creates them, around scripted dialogs.
struct Program {
  // The windows are built with these two, and members are destroyed in reverse order, so both must
  // stay declared above the windows to outlive them.
  CommandLineState commandLine;
  FakeDialogs dialogs;
  // Declared first of the windows, and so destroyed last: the others are given main.get().
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<WelcomeWindow> help;
  std::unique_ptr<DataFormatWindow> dataFormat;
  std::unique_ptr<CommandLineWindow> commandlineWindow;
  std::unique_ptr<ResultsExplanationWindow> explanation;
  std::unique_ptr<PercentilesErrorWindow> percentilesError;
  std::unique_ptr<PlotWindow> plot;
  std::unique_ptr<ImportSummaryWindow> summary;
  std::vector<int> endedWith;  // exit codes passed to endProcess when it does not throw
  // When false, the callback returns and the code that asked for the end runs on. The exit code is
  // recorded before the throw, so endedWith has it in both cases.
  bool endThrows = true;

  Program() {
    // The callback captures this, so a Program must stay at one address as long as main can call
    // it.
    main = std::make_unique<MainWindow>(Regional{}, commandLine, dialogs, [this](int code) {
      endedWith.push_back(code);
      if (endThrows) throw Ended{code};
    });
    help = std::make_unique<WelcomeWindow>(main.get());
    dataFormat = std::make_unique<DataFormatWindow>(main.get());
    commandlineWindow = std::make_unique<CommandLineWindow>(main.get());
    explanation = std::make_unique<ResultsExplanationWindow>(main.get());
    percentilesError = std::make_unique<PercentilesErrorWindow>(main.get());
    plot = std::make_unique<PlotWindow>(main.get(), dialogs);
    summary = std::make_unique<ImportSummaryWindow>(main.get(), dialogs);
    main->SetInfoWindows({help.get(), dataFormat.get(), commandlineWindow.get(), explanation.get(),
                          percentilesError.get(), plot.get(), summary.get()});
  }
  QString Results() const { return main->ResultsBox->toPlainText(); }
  QString Data() const { return main->DataBox->toPlainText(); }
};

inline const char* const TwoSubjects =
    "244 249 257 260 268 261 271 274 277 291\n"
    "245 246 248 250 251 252 253 254 255 259 263\n"
    "234 238 239 245 246 247 248 249 251 251 252 254\n"
    "244 249 157 260 368 261 271 274 277 291\n"
    "245 246 148 250 351 252 253 254 255 259 263\n"
    "234 238 139 245 346 247 248 249 251 251 252 254\n";

// A file that cannot be opened gives a marker text, which a comparison can tell from an empty
// file.
inline QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces any earlier contents. The file is closed when f goes out of scope, so the bytes can be
// read back after the return.
inline void Write(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace quellon
