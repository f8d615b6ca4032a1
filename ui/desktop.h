// Start-up with a screen: the toolkit, the six windows and the message loop.
#pragma once

#include <string>
#include <vector>

#include "quellon/text_to_number.h"

namespace quellon {

// Runs the program with its windows; returns the exit code of a normal end.
int RunDesktop(const char* programName, const std::vector<std::string>& params,
               const Regional& separators);

}  // namespace quellon
