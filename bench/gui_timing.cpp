// Times the main window on a large study: loading the data file into the data box, the
// analysis, and putting the report into the results box.
//
//   QT_QPA_PLATFORM=offscreen gui_timing DATAFILE [PERCENTILES]
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "app/command_line.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/text_box.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_timing DATAFILE [PERCENTILES]\n");
    return 2;
  }
  QApplication app(argc, argv);
  quellon::QtDialogs dialogs;
  quellon::CommandLineState commandLine;
  quellon::MainWindow window(quellon::Regional{}, commandLine, dialogs,
                             [](int code) { std::exit(code); });
  window.show();
  if (argc > 2) window.PercentilesEdit->setText(argv[2]);
  QApplication::processEvents();

  QElapsedTimer timer;
  timer.start();
  quellon::LoadBox(window.DataBox, argv[1]);
  QApplication::processEvents();
  const qint64 load = timer.restart();

  window.onAnalyze();
  QApplication::processEvents();
  const qint64 analyze = timer.restart();
  const int lines = quellon::BoxLines(window.ResultsBox).LineCount();
  if (lines <= 1) {
    std::fprintf(stderr, "the analysis did not succeed\n");
    return 1;
  }

  std::printf(
      "load %lld ms, analysis with its report written and shown %lld ms (%d result lines)\n",
      static_cast<long long>(load), static_cast<long long>(analyze), lines);
  return 0;
}
