#include "quellon/data_line_reader.h"

#include <cstdint>

#include "quellon/limits.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

// Reads one line's values into `rts`; the failure when the line has too many values, a token
// that is not a number or an RT beyond the tables.
std::optional<SourceFailure> ReadLine(std::string_view line, int index, const Regional& regional,
                                      std::vector<double>& rts) {
  const auto lineNumber = [index] { return std::to_string(index + 1); };
  // A line of no tokens (or of blanks only) reads as one empty token, which is not a number.
  std::size_t end = line.size();
  while (end > 0 && IsSeparator(line[end - 1])) --end;
  std::size_t pos = 0;
  // A value takes two bytes at least (a digit and a blank).
  rts.reserve(rts.size() + end / 2 + 1);
  do {
    while (pos < end && IsSeparator(line[pos])) ++pos;
    // Whole numbers of up to 15 digits, the usual RTs, read as the token is found (an exact
    // double, as TryTextToReal gives); any other token by TryTextToReal.
    std::size_t stop = pos;
    std::uint64_t whole = 0;
    while (stop < end && stop - pos < 15 && static_cast<unsigned char>(line[stop] - '0') <= 9)
      whole = whole * 10 + static_cast<unsigned>(line[stop++] - '0');
    const bool plain = stop > pos && (stop == end || IsSeparator(line[stop]));
    if (!plain)
      while (stop < end && !IsSeparator(line[stop])) ++stop;
    const std::string_view token = line.substr(pos, stop - pos);
    pos = stop;
    if (rts.size() == static_cast<std::size_t>(MaxRT)) {
      return SourceFailure{
          {MessageCode::TooManyValues, -1, "", -1,
           "Too many values in line " + lineNumber() + " of data: at most " +
               std::to_string(MaxRT) + " are allowed."},
          "line " + lineNumber() + " of the data has more than " + std::to_string(MaxRT) +
              " values",
          "at most " + std::to_string(MaxRT) + " RTs in one condition of one subject"};
    }
    if (plain) {
      rts.push_back(static_cast<double>(whole));
      continue;
    }
    const std::optional<double> value = TryTextToReal(token, regional);
    if (!value) {
      return SourceFailure{{MessageCode::IllegalNumber, -1, "", -1,
                            "Illegal number " + Quoted(token) + " encountered in line " +
                                lineNumber() + " of data."},
                           "line " + lineNumber() + " of the data holds " + Quoted(token) +
                               ", which is not a number",
                           "numbers only, separated by blanks, with the decimal separator " +
                               Quoted(regional.decimalSeparator)};
    }
    rts.push_back(*value);
  } while (pos < end);
  // The CDF table must reach 1.0 by its last millisecond.
  for (double rt : rts) {
    if (!(rt < MaxRT)) {
      return SourceFailure{
          {MessageCode::RtBeyondTables, -1, "", -1,
           "Fatal Error: Halting because tabulation routine failed to reach cumulative "
           "probability of 1.0.  This happens because data values exceed the assumed maximum "
           "of " +
               std::to_string(MaxRT) +
               ". One solution is to rescore your data with any linear transformation to bring "
               "them into the range between 1 and this maximum."},
          "line " + lineNumber() + " of the data has an RT of " + std::to_string(MaxRT) +
              " ms or more",
          "RTs below " + std::to_string(MaxRT) + " ms"};
    }
  }
  return std::nullopt;
}

}  // namespace

DataLineSource::DataLineSource(int subjects, DataLineGetter line, Regional regional,
                               std::vector<std::string> labels)
    : subjects_(subjects > 0 ? subjects : 0),
      line_(std::move(line)),
      regional_(std::move(regional)),
      labels_(std::move(labels)) {
  if (static_cast<int>(labels_.size()) != subjects_) labels_.clear();
}

std::optional<SourceFailure> DataLineSource::ReadSubject(int s, StudySubject& subject) {
  Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
  for (int c = 0; c < 3; ++c) {
    const int index = 3 * s + c;
    samples[c]->rts.clear();
    if (auto failure = ReadLine(line_(index, scratch_), index, regional_, samples[c]->rts))
      return failure;
  }
  if (!labels_.empty()) subject.label = labels_[static_cast<std::size_t>(s)];
  return std::nullopt;
}

DataLineReading ReadDataLines(int subjects, const DataLineGetter& line, const Regional& regional) {
  DataLineSource source(subjects, line, regional);
  DataLineReading reading;
  for (int s = 0; s < source.SubjectCount(); ++s) {
    StudySubject subject;
    if ((reading.failure = source.ReadSubject(s, subject))) return reading;
    reading.study.subjects.push_back(std::move(subject));
  }
  return reading;
}

}  // namespace quellon
