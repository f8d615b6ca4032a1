/*
 * Turns a one-based subject number into a suffix such as " (P07)", or an empty string when out of
 * range.
 */
#include "quellon/subject_label.h"

#include "quellon/message_text.h"

namespace quellon {

std::string LabelSuffix(const std::vector<std::string>& labels, int subject) {
  if (subject < 1 || static_cast<std::size_t>(subject) > labels.size()) return {};
  return " (" + PrintableText(labels[static_cast<std::size_t>(subject) - 1]) + ")";
}

}  // namespace quellon
