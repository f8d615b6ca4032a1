// The entry points of the desktop module. The program loads it only when it shows windows
// or draws a figure, so a run without a screen never loads the GUI toolkit.
#include <unistd.h>
#include <QGuiApplication>
#include <QtGlobal>
#include <string>
#include <vector>

#include "app/desktop_module.h"
#include "ui/comparison_painter.h"
#include "ui/desktop.h"
#include "ui/figure_painter.h"
#include "ui/plan_painter.h"

extern "C" Q_DECL_EXPORT int quellon_run_desktop(const char* programName,
                                                 const std::vector<std::string>* params,
                                                 const quellon::Regional* separators) {
  return quellon::RunDesktop(programName, *params, *separators);
}

namespace {

int g_reasonFd = -1;
QString g_reason;

// The toolkit's last word about its platform plugin is why the screen cannot be opened.
void ProbeMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool platform = context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0;
  if (platform && type != QtDebugMsg && type != QtInfoMsg)
    g_reason = message.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (type == QtFatalMsg) {
    if (g_reason.isEmpty()) g_reason = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QByteArray text = g_reason.toUtf8();
    (void)!::write(g_reasonFd, text.constData(), static_cast<size_t>(text.size()));
    ::_exit(3);
  }
}

}  // namespace

// Opens the screen in this (child) process; the toolkit ends the process when it cannot,
// after the reason is written to reasonFd. 0 when the screen opened.
extern "C" Q_DECL_EXPORT int quellon_probe_screen(int reasonFd) {
  g_reasonFd = reasonFd;
  qInstallMessageHandler(ProbeMessages);
  static int argc = 1;
  static char name[] = "quellon";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  return 0;
}

extern "C" Q_DECL_EXPORT void quellon_write_group_figure(const quellon::AnalysisResult* result,
                                                         const quellon::ReportOptions* report,
                                                         const std::string* fileName, int kind,
                                                         const quellon::FigureOptions* options) {
  quellon::WriteFigureFile(*result, *report, *fileName, static_cast<quellon::FigureKind>(kind),
                           *options);
}

extern "C" Q_DECL_EXPORT void quellon_write_plan_figure(const quellon::PlanResult* plan,
                                                        const quellon::PlanReportOptions* report,
                                                        const std::string* fileName,
                                                        const quellon::FigureOptions* options) {
  quellon::WritePlanFigureFile(*plan, *report, *fileName, *options);
}

extern "C" Q_DECL_EXPORT void quellon_write_comparison_figure(
    const quellon::Comparison* comparison, const quellon::ReportOptions* report,
    const std::string* fileName, const quellon::FigureOptions* options) {
  quellon::WriteComparisonFigureFile(*comparison, *report, *fileName, *options);
}
