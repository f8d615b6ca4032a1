#include "app/regional.h"

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/desktop_module.h"

namespace quellon {

namespace {

// The locale name that decides numbers, as the toolkit reads it: LC_ALL, then LC_NUMERIC,
// then LANG.
std::string_view NumericLocaleName() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool IsCLocale(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

}  // namespace

#if !QUELLON_GUI
// Built without the windows: the C library's view of the locale.
Regional SystemRegional(const char*) {
  Regional regional;
  if (IsCLocale(NumericLocaleName())) return regional;
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const std::lconv* conv = std::localeconv();
    if (conv->decimal_point != nullptr && *conv->decimal_point != '\0')
      regional.decimalSeparator = conv->decimal_point;
    if (conv->thousands_sep != nullptr) regional.thousandsSeparator = conv->thousands_sep;
  }
  // The program's own number texts stay those of the C locale.
  std::setlocale(LC_NUMERIC, before.c_str());
  return regional;
}
#else
Regional SystemRegional(const char* programPath) {
  // The C locale's separators (the toolkit's: a period and a comma) need no toolkit, so a
  // batch run in the C locale, as scripts and clusters run it, loads none.
  Regional regional;
  if (IsCLocale(NumericLocaleName())) return regional;
  std::string error;
  void* module = LoadModule(programPath, "quellon_regional", error);
  using Ask = int (*)(char*, int, char*, int);
  const auto ask =
      module ? reinterpret_cast<Ask>(::dlsym(module, "quellon_system_regional")) : nullptr;
  char decimal[16] = {}, thousands[16] = {};
  if (ask != nullptr && ask(decimal, sizeof decimal, thousands, sizeof thousands) == 0) {
    regional.decimalSeparator = decimal;
    regional.thousandsSeparator = thousands;
  }
  return regional;
}
#endif

}  // namespace quellon
