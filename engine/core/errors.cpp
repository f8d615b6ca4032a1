/*
 * Sorts a caught exception by its dynamic type into an ErrorKind, Internal when no test matches,
 * and pairs it with MessageFor's text.
 */
#include "core/errors.h"

namespace quellon {

Error ErrorOf(const std::exception& error, std::string_view subject) {
  ErrorKind kind = ErrorKind::Internal;
  if (dynamic_cast<const TableError*>(&error) != nullptr) kind = ErrorKind::Data;
  if (dynamic_cast<const NamedOptionError*>(&error) != nullptr) kind = ErrorKind::Setting;
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) kind = ErrorKind::Memory;
  return Error{kind, MessageFor(error, subject)};
}

}  // namespace quellon
