#include "app/regional.h"

#include <QLocale>

namespace quellon {

Regional SystemRegional() {
  const QLocale locale = QLocale::system();
  Regional r;
  const QString dec = locale.decimalPoint();
  r.DecimalSeparator = dec.isEmpty() ? std::string(".") : dec.toStdString();
  r.ThousandsSeparator = locale.groupSeparator().toStdString();
  return r;
}

}  // namespace quellon
