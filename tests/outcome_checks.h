// Outcomes in the tests: the value of a call that must succeed, the message of one that must
// fail.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "quellon/messages.h"

namespace quellon::testing {

// The value; the test fails with the error's message when there is none (and the test body
// stops there).
template <typename T>
T Must(Outcome<T> outcome) {
  if (!outcome) {
    ADD_FAILURE() << "unexpected error: " << outcome.error().message;
    throw std::runtime_error(outcome.error().message);
  }
  return std::move(outcome).value();
}

// The error's message, or "no error".
template <typename T>
std::string ErrorText(const Outcome<T>& outcome) {
  return outcome ? "no error" : outcome.error().message;
}
inline std::string ErrorText(const std::optional<Error>& error) {
  return error ? error->message : "no error";
}

}  // namespace quellon::testing
