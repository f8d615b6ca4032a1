/// \file
/// What the library tells: the messages of an analysis, and the errors of calls that cannot do
/// what they were asked, as values (no exception crosses the library's API).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quellon {

/// What a message of the analysis is about.
enum class MessageCode {
  PercentileNotEstimated,  ///< a condition's percentile cannot be estimated: the analysis stops
  BoundNotEstimated,       ///< the race-model bound's percentile cannot be estimated: it stops
  RtBeyondTables,          ///< a data line's RT of 30000 ms or more: the program stops
  OneSubject,              ///< one subject: no t across subjects
  PermutationNotRun,       ///< the permutation test needs 2 subjects and a tested point
  PermutationCancelled,    ///< the permutation test was cancelled (progress returned false)
  VerticalCancelled,       ///< the vertical test was cancelled
  SingleCancelled,         ///< the single-participant test was cancelled
  SingleNotTested,         ///< a participant's samples cannot be tested alone
  CalibratedNotRun,        ///< the calibrated test needs 2 subjects, a tested point, resamples
  CalibratedCancelled,     ///< the calibrated test was cancelled
  /// Reading data lines (ReadDataLines, DataLineCountMessages).
  TooManyValues,
  IllegalNumber,
  TooManySubjects,
  LinesNotMultipleOfThree,
  TooManyPercentiles,
  NotEnoughLines,
};

/// A message of the analysis: its code, the subject, condition and percentile point it
/// concerns (where it concerns one), and the program's words for it.
struct Message {
  MessageCode code;
  int subject = -1;       ///< the subject, from 0; -1 for none
  std::string condition;  ///< "X", "Y" or "XY"; empty for none
  int point = -1;         ///< the percentile point, from 0 as pcts; -1 for none
  std::string text;
};

/// What kind of thing stopped a call.
enum class ErrorKind {
  Data,      ///< a file or table that cannot be read, data that cannot be used
  Setting,   ///< a setting or option that cannot be used
  Memory,    ///< the memory ran out
  Internal,  ///< a fault of the library itself
};

struct Error {
  ErrorKind kind = ErrorKind::Data;
  std::string message;  ///< the program's words: what is wrong and, where it helps, what to do
};

/// A call's value, or the error that stopped it.
template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(Error error) : error_(std::move(error)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// The value; only when ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  /// The value, or `fallback` when it failed.
  T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  /// Why it failed; only when not ok().
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace quellon
