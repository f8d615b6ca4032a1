// The library's errors in the shells, which stop a run or a command by an exception: a
// failed Outcome's message as the program's own.
#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include "quellon/message_text.h"
#include "quellon/messages.h"

namespace quellon {

// What the library could not do, in its words.
class DataError : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// The value of an outcome, or DataError with its message.
template <typename T>
T ValueOf(Outcome<T> outcome) {
  if (!outcome) throw DataError(outcome.error().message);
  return std::move(outcome).value();
}

// DataError for an error, nothing otherwise.
inline void ThrowIf(const std::optional<Error>& error) {
  if (error) throw DataError(error->message);
}

}  // namespace quellon
