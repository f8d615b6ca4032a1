/// \file
/// A subject's label from a trial table, as the report, the figures and the messages show it
/// after the subject's number.
#pragma once

#include <string>
#include <vector>

namespace quellon {

/// " (P01)" for subject 1 (counted from 1) when `labels` has its label, shown as one line of
/// printable text; empty for data without labels.
std::string LabelSuffix(const std::vector<std::string>& labels, int subject);

}  // namespace quellon
