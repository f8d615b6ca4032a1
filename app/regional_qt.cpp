/*
 * Reads the separators from Qt's system locale and hands them out through a C function that works
 * with plain char buffers.
 */
#include <QLocale>
#include <cstring>

#include "app/regional.h"

namespace quellon {

Regional QtSystemRegional() {
  const QLocale locale = QLocale::system();
  Regional r;
  const QString dec = locale.decimalPoint();
  r.decimalSeparator = dec.isEmpty() ? std::string(".") : dec.toStdString();
  r.thousandsSeparator = locale.groupSeparator().toStdString();
  return r;
}

}  // namespace quellon

// The regional module's one function: the separators into the buffers; 0 when they fit.
extern "C" Q_DECL_EXPORT int quellon_system_regional(char* decimal, int decimalSize,
                                                     char* thousands, int thousandsSize) {
  const quellon::Regional r = quellon::QtSystemRegional();
  // The test is >= because the terminating zero needs a byte too: 16 bytes hold at most 15 of
  // text. Both sizes are checked before either buffer is written.
  if (static_cast<int>(r.decimalSeparator.size()) >= decimalSize ||
      static_cast<int>(r.thousandsSeparator.size()) >= thousandsSize)
    return 1;
  std::memcpy(decimal, r.decimalSeparator.c_str(), r.decimalSeparator.size() + 1);
  std::memcpy(thousands, r.thousandsSeparator.c_str(), r.thousandsSeparator.size() + 1);
  return 0;
}
