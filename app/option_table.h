// The batch command line's options, one row each: the name, how many values follow it, its
// lines in the usage and what it does with its values. The option scan, the usage (--help)
// and the checks of the README, the manual page and the page's controls all go by this table,
// so adding an option is a row here, a settings field and its use.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/text_to_number.h"

namespace quellon {

struct CommandLineState;

// The scan of one command line while its options are read: the parameters, what they set and
// the errors found so far.
struct OptionScan {
  const std::vector<std::string>& params;
  const Regional& regional;  // the separators of the numbers in option values
  CommandLineState& cl;
  std::function<void()> showIllegalParams;
  // The option's values that it took this time; 0 when they were missing (so the positions
  // after it are read as options again).
  std::size_t values = 0;
  // Bad or missing values of the options that do not belong to a trial table: the run stops
  // before anything is read or written.
  std::vector<std::string> valueErrors;
  // Bad values of the table's options: errors that stop a table run (a filter silently
  // dropped would analyse the wrong trials); without -table, the generic message.
  std::vector<std::string> tableValueErrors;
  std::vector<std::string> tableOptionsSeen;

  // Parameter i, numbered from 1; beyond the last one reads as an empty text.
  std::string Param(std::size_t i) const;
  // The `count` parameters after position i, joined by blanks.
  std::string Joined(std::size_t i, std::size_t count) const;
  // ", not "<what followed>"" for a message, or nothing when the option stands last.
  std::string GivenInstead(std::size_t i, std::size_t count) const;
  // "Option -x needs <needs>, not "<given>"." in `errors` (the table's or the others').
  void BadValue(std::vector<std::string>& errors, std::string_view option, std::string_view needs,
                std::size_t i, std::size_t count);
  // The same for values that are missing or are options themselves.
  void MissingValues(std::vector<std::string>& errors, std::string_view option,
                     std::string_view needs, std::size_t i, std::size_t count);
  // Values that must be there and must not be options themselves (column names, filters).
  std::optional<std::vector<std::string>> ValuesAfter(std::size_t i, std::size_t count) const;
};

// Where an option stands in the usage.
enum class OptionGroup { Analysis, TrialTable };

struct OptionRow {
  std::string_view name;
  std::size_t values;  // the parameters that follow it
  OptionGroup group;
  // Its lines in the usage, each ended by a line break; empty for a second name of an option
  // whose first name's lines cover it (-pcts and -npcts beside -percentiles).
  std::string_view usage;
  // Reads the option at position i (numbered from 1).
  void (*parse)(OptionScan& scan, std::size_t i);
};

// Every option, in the order of the usage.
std::span<const OptionRow> OptionTable();

// The row of an option's exact name; nullptr for anything else.
const OptionRow* FindOption(std::string_view name);

// "--help", "-h" or "-help".
bool IsHelpRequest(std::string_view param);

// The usage for a terminal: every option, one line each, with its values and default.
const std::string& UsageText();

}  // namespace quellon
