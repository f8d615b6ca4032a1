#include "app/desktop_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "app/text_file.h"
#include "engine/message_text.h"

namespace quellon {

namespace {

// The folder of the running program, from which the build and an installation place the
// module.
QString ProgramDir(const char* programPath) {
#if defined(Q_OS_LINUX)
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  if (self.exists()) return QFileInfo(self.canonicalFilePath()).absolutePath();
#endif
  return QFileInfo(QFile::decodeName(programPath)).absolutePath();
}

QFunctionPointer Resolve(const char* programPath, const char* symbol, std::string& error) {
  static QLibrary* library = nullptr;
  if (library == nullptr) {
    // Beside the program (the build), where an installation puts it relative to the
    // program, then the library search path.
    const QDir dir(ProgramDir(programPath));
    library = new QLibrary(dir.filePath(QStringLiteral("quellon_desktop")));
    if (!library->load()) {
      library->setFileName(dir.filePath(QStringLiteral(QUELLON_MODULE_RELDIR "/quellon_desktop")));
      if (!library->load()) {
        library->setFileName(QStringLiteral("quellon_desktop"));
        library->load();
      }
    }
  }
  QFunctionPointer f = library->isLoaded() ? library->resolve(symbol) : nullptr;
  if (f == nullptr) error = library->errorString().toStdString();
  return f;
}

}  // namespace

QuellonRunDesktop LoadRunDesktop(const char* programPath, std::string& error) {
  return reinterpret_cast<QuellonRunDesktop>(Resolve(programPath, "quellon_run_desktop", error));
}

int (*LoadProbeScreen(const char* programPath, std::string& error))(int) {
  return reinterpret_cast<int (*)(int)>(Resolve(programPath, "quellon_probe_screen", error));
}

QuellonWriteGroupFigure LoadWriteGroupFigure(const char* programPath, std::string& error) {
  return reinterpret_cast<QuellonWriteGroupFigure>(
      Resolve(programPath, "quellon_write_group_figure", error));
}

FigureWriter LazyFigureWriter(const char* programPath) {
  return [programPath](const RunState& state, const std::string& dataFileName,
                       const std::string& fileName, FigureKind kind, const FigureOptions& options) {
    std::string error;
    QuellonWriteGroupFigure write = LoadWriteGroupFigure(programPath, error);
    if (write == nullptr) {
      throw FileError("Unable to create file " + Quoted(fileName) +
                      ": the figure module is missing (" + error + ")");
    }
    write(&state, &dataFileName, &fileName, static_cast<int>(kind), &options);
  };
}

}  // namespace quellon
