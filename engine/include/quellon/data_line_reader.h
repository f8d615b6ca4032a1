// The program's data lines as a study: per subject three lines, the RTs of X, of Y and of XY
// in milliseconds, separated by blanks or tabs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quellon/analysis.h"
#include "quellon/text_to_number.h"

namespace quellon {

struct DataLineReading {
  // The subjects whose three lines were read, up to the first line that could not be.
  Study study;
  // That line's message: too many values, a value that is not a number, or an RT the 1-ms
  // tables cannot hold (30000 ms or more); with the failure's cause and what helps.
  std::optional<Message> failure;
  std::string failureCause;
  std::string failureHelp;
};

// Reads the lines of `subjects` subjects, line 3s + c (from 0) for condition c of subject s,
// `line(index, scratch)` giving a line's text (`scratch` may hold it). Reading stops at the
// first line that fails; lines after the last subject's are not read.
DataLineReading ReadDataLines(int subjects,
                              const std::function<std::string_view(int, std::string&)>& line,
                              const Regional& regional);

}  // namespace quellon
