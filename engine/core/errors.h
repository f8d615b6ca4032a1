// The exceptions the library's rooms throw among themselves, and the one place that turns
// them into Error values: every public function that can fail returns an Outcome, so no
// exception crosses the library's API.
#pragma once

#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quellon/message_text.h"
#include "quellon/messages.h"

namespace quellon {

// A table or file that cannot be read; the message names it and says what is wrong.
class TableError : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// Settings or options that cannot be used: the message says which and what they take.
class NamedOptionError : public std::invalid_argument, public UserFacing {
 public:
  using std::invalid_argument::invalid_argument;
};

// The Error of an exception caught while working on `subject` (a file's name, or empty).
Error ErrorOf(const std::exception& error, std::string_view subject = {});

// Runs `work`, returning its value or the Error of what it threw.
template <typename Work>
auto Caught(Work&& work, std::string_view subject = {}) -> Outcome<std::invoke_result_t<Work>> {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& e) {
    return ErrorOf(e, subject);
  }
}

// The same for work that returns nothing: the Error, or nothing when it succeeded.
template <typename Work>
std::optional<Error> CaughtError(Work&& work, std::string_view subject = {}) {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& e) {
    return ErrorOf(e, subject);
  }
  return std::nullopt;
}

}  // namespace quellon
