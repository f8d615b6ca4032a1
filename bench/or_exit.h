// The bench programs' use of the library's outcomes: the value, or the error's message on
// standard error and exit code 2 (a bench's settings that the library refuses are its fault).
#pragma once

#include <quellon/messages.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

template <typename T>
T OrExit(quellon::Outcome<T> outcome) {
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().message.c_str());
    std::exit(2);
  }
  return std::move(outcome).value();
}
