/*
 * Turns data lines into a study, three lines to a subject in the order X, Y, XY. Each line is
 * fetched by index through the caller's function, cut into tokens at blanks, and converted with
 * the regional settings into that sample's RTs. The first bad line ends the reading, and the
 * result then carries the failure with its cause and help beside the subjects completed before it.
 */
#include "quellon/data_line_reader.h"

#include "quellon/limits.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

// Other white space does not separate: a carriage return left on a line would join the last token
// and make it an illegal number.
bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

// Reads one line's values into `rts`; false with the reading's failure filled when the line
// has too many values or a token that is not a number.
bool ReadLine(std::string_view line, int index, const Regional& regional,
              std::vector<double>& rts, DataLineReading& reading) {
  const std::string lineNumber = std::to_string(index + 1);
  // A line of no tokens (or of blanks only) reads as one empty token, which is not a number.
  std::size_t end = line.size();
  while (end > 0 && IsSeparator(line[end - 1])) --end;
  // Trailing blanks are cut off first so that they cannot yield an empty last token: "573 610  "
  // ends at 7, and the loop stops after 610.
  std::size_t pos = 0;
  do {
    while (pos < end && IsSeparator(line[pos])) ++pos;
    std::size_t stop = pos;
    while (stop < end && !IsSeparator(line[stop])) ++stop;
    const std::string_view token = line.substr(pos, stop - pos);
    pos = stop;
    // Tested before converting, so a token beyond the limit is reported as one too many even if it
    // is not a number.
    if (rts.size() == static_cast<std::size_t>(MaxRT)) {
      reading.failure = Message{MessageCode::TooManyValues, -1, "", -1,
                                "Too many values in line " + lineNumber + " of data: at most " +
                                    std::to_string(MaxRT) + " are allowed."};
      reading.failureCause = "line " + lineNumber + " of the data has more than " +
                             std::to_string(MaxRT) + " values";
      reading.failureHelp =
          "at most " + std::to_string(MaxRT) + " RTs in one condition of one subject";
      return false;
    }
    const std::optional<double> value = TryTextToReal(token, regional);
    if (!value) {
      reading.failure =
          Message{MessageCode::IllegalNumber, -1, "", -1,
                  "Illegal number " + Quoted(token) + " encountered in line " + lineNumber +
                      " of data."};
      reading.failureCause = "line " + lineNumber + " of the data holds " + Quoted(token) +
                             ", which is not a number";
      reading.failureHelp = "numbers only, separated by blanks, with the decimal separator " +
                            Quoted(regional.decimalSeparator);
      return false;
    }
    rts.push_back(*value);
  } while (pos < end);
  // The CDF table must reach 1.0 by its last millisecond.
  for (double rt : rts) {
    // MaxRT itself is refused. This runs after the whole line is read, so an illegal number
    // anywhere in it is reported first.
    if (!(rt < MaxRT)) {
      reading.failure = Message{
          MessageCode::RtBeyondTables, -1, "", -1,
          "Fatal Error: Halting because tabulation routine failed to reach cumulative "
          "probability of 1.0.  This happens because data values exceed the assumed maximum "
          "of " +
              std::to_string(MaxRT) +
              ". One solution is to rescore your data with any linear transformation to bring "
              "them into the range between 1 and this maximum."};
      reading.failureCause = "line " + lineNumber + " of the data has an RT of " +
                             std::to_string(MaxRT) + " ms or more";
      reading.failureHelp = "RTs below " + std::to_string(MaxRT) + " ms";
      return false;
    }
  }
  return true;
}

}  // namespace

DataLineReading ReadDataLines(int subjects,
                              const std::function<std::string_view(int, std::string&)>& line,
                              const Regional& regional) {
  DataLineReading reading;
  // A negative count would become a huge size when cast, so it reserves nothing.
  reading.study.subjects.reserve(static_cast<std::size_t>(subjects > 0 ? subjects : 0));
  std::string scratch;
  for (int s = 0; s < subjects; ++s) {
    StudySubject subject;
    Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
    for (int c = 0; c < 3; ++c) {
      const int index = 3 * s + c;
      if (!ReadLine(line(index, scratch), index, regional, samples[c]->rts, reading))
        return reading;
    }
    reading.study.subjects.push_back(std::move(subject));
  }
  return reading;
}

}  // namespace quellon
