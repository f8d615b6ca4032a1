/*
 * Opens the desktop module with dlopen and hands out its C entry points as typed function
 * pointers. The entry points are looked up through Resolve, which keeps one library handle for the
 * whole process. The Load functions report a failure as a null pointer with a text, while the Lazy
 * writers return closures that do the lookup when a figure is written and turn a failure into a
 * FileError naming the figure's file.
 */
#include "app/desktop_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "app/text_file.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

// The folder of the running program, from which the build and an installation place the
// modules.
std::string ProgramDir(const char* programPath) {
  char resolved[PATH_MAX];
  std::string path;
  // The link /proc/self/exe names the running program even when it was started through PATH and
  // its given name has no folder; programPath serves only where that link cannot be resolved.
  if (::realpath("/proc/self/exe", resolved) != nullptr)
    path = resolved;
  else if (programPath != nullptr && ::realpath(programPath, resolved) != nullptr)
    path = resolved;
  const std::size_t slash = path.rfind('/');
  // "/opt/q/bin/quellon" gives "/opt/q/bin"; when neither name resolved, path is empty, no slash
  // is found and the current folder is used.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

void* LoadModule(const char* programPath, const std::string& name, std::string& error) {
  const std::string dir = ProgramDir(programPath);
  const std::string file = "lib" + name + ".so";
  // The order decides which copy wins: beside the program, then the installed place, then the bare
  // file name, which has no slash and so makes dlopen search the library path.
  for (const std::string& candidate :
       {dir + "/" + file, dir + "/" QUELLON_MODULE_RELDIR "/" + file, file}) {
    // RTLD_NOW makes a module with unresolved functions fail here, where the reason can be
    // reported, instead of at a later call.
    if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    // A reason may remain in error although a later candidate loads, so callers test the handle
    // and not the text.
    if (const char* reason = ::dlerror()) error = reason;
  }
  return nullptr;
}

namespace {

using Function = void (*)();

Function Resolve(const char* programPath, const char* symbol, std::string& error) {
  static void* library = nullptr;
  static std::string loadError;
  // Only success is remembered: after it programPath no longer matters, while after a failure the
  // next call tries again.
  if (library == nullptr) library = LoadModule(programPath, "quellon_desktop", loadError);
  if (library == nullptr) {
    error = "Cannot load library quellon_desktop: " + loadError;
    return nullptr;
  }
  // dlsym knows nothing of signatures, so the type each caller casts to must match the module's
  // definition exactly.
  auto f = reinterpret_cast<Function>(::dlsym(library, symbol));
  if (f == nullptr) error = std::string("Cannot resolve symbol ") + symbol + " in quellon_desktop";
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
  // The closure keeps the pointer, not a copy of the text, so the string must outlive the writer.
  return [programPath](const AnalysisResult& result, const ReportOptions& report,
                       const std::string& fileName, FigureKind kind, const FigureOptions& options) {
    std::string error;
#if !QUELLON_GUI
    throw FileError("Unable to create file " + Quoted(fileName) +
                    ": this build of Quellon draws no figures (it was built without the windows)");
#endif
    QuellonWriteGroupFigure write = LoadWriteGroupFigure(programPath, error);
    if (write == nullptr) {
      throw FileError("Unable to create file " + Quoted(fileName) +
                      ": the figure module is missing (" + error + ")");
    }
    write(&result, &report, &fileName, static_cast<int>(kind), &options);
  };
}

PlanFigureWriter LazyPlanFigureWriter(const char* programPath) {
  return [programPath](const PlanResult& plan, const PlanReportOptions& report,
                       const std::string& fileName, const FigureOptions& options) {
    std::string error;
#if !QUELLON_GUI
    throw FileError("Unable to create file " + Quoted(fileName) +
                    ": this build of Quellon draws no figures (it was built without the windows)");
#endif
    auto write = reinterpret_cast<QuellonWritePlanFigure>(
        Resolve(programPath, "quellon_write_plan_figure", error));
    if (write == nullptr) {
      throw FileError("Unable to create file " + Quoted(fileName) +
                      ": the figure module is missing (" + error + ")");
    }
    write(&plan, &report, &fileName, &options);
  };
}

ComparisonFigureWriter LazyComparisonFigureWriter(const char* programPath) {
  return [programPath](const Comparison& comparison, const ReportOptions& report,
                       const std::string& fileName, const FigureOptions& options) {
    std::string error;
#if !QUELLON_GUI
    throw FileError("Unable to create file " + Quoted(fileName) +
                    ": this build of Quellon draws no figures (it was built without the windows)");
#endif
    auto write = reinterpret_cast<QuellonWriteComparisonFigure>(
        Resolve(programPath, "quellon_write_comparison_figure", error));
    if (write == nullptr) {
      throw FileError("Unable to create file " + Quoted(fileName) +
                      ": the figure module is missing (" + error + ")");
    }
    write(&comparison, &report, &fileName, &options);
  };
}

}  // namespace quellon
