/*
 * Assembles the command-line help from fixed paragraphs and the usage texts of the option table,
 * so an option's description is kept in the table alone. The text is built once, at the first
 * call, and later calls return the same string.
 */
#include "app/help_texts.h"

#include "quellon/options.h"

namespace quellon {

const std::string& CommandLineHelpText() {
  // The static lives until the program ends, so callers may hold the reference and may call again
  // for data() and size(), as RunBatch does.
  static const std::string text = [] {
    std::string help =
        "Quellon can also be run from a terminal (or a script, a batch file or a cluster job),\n"
        "without operator intervention, for use in simulation studies.\n"
        "\n"
        "The command looks like this:\n"
        "\n"
        "   quellon data.txt results.txt [options]\n"
        "\n"
        "The data are read from the file data.txt, and the results are written to the file "
        "results.txt.\n"
        "Without a screen no window opens: messages are printed one per line on standard error "
        "and\n"
        "questions are answered No, so a run never waits. The exit code is 0 when the run "
        "reached its\n"
        "end (the results file is empty after a failed analysis), 1 after a fatal data error and "
        "2 when\n"
        "a file or a parameter is wrong. The list of options is also printed by:\n"
        "\n"
        "   quellon --help\n"
        "\n"
        "Options (from the third parameter on, matched exactly):\n";
    // Each section walks the whole table and picks one group, so options appear in table order
    // within their section, and one belonging to none of the three groups would not be printed.
    // The usage is appended unchanged and must bring its own indentation and line end.
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::Analysis) help += o.usage;
    help +=
        "\n"
        "Which test when: the percentile test of the (Miller) bound looks for coactivation, XY "
        "faster\n"
        "than any race model allows; the Grice bound looks for the opposite, XY slower than the "
        "faster\n"
        "single target (limited capacity or interference); the capacity test looks in both\n"
        "directions at once and over the whole distribution.\n"
        "\n"
        "Planning a study (data.txt the pilot; results.txt the plan's report; the options of "
        "the\n"
        "tests to plan as for an analysis):\n";
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::Plan) help += o.usage;
    help +=
        "\n"
        "Trial tables (one row per trial, as PsychoPy, jsPsych, OpenSesame or E-Prime write "
        "them; a\n"
        "folder or a quoted pattern such as \"data/*.csv\" is read as one table):\n";
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::TrialTable) help += o.usage;
    // These switches are written out here because they do not come from the table's three groups;
    // a change to their spelling must be made in this line too.
    help += "\n  --help, -h, -help     print the usage;  --version  print the version\n";
    return help;
  }();
  return text;
}

}  // namespace quellon
