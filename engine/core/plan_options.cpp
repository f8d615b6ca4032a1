// The option table's rows of planning a study: the grid of designs, the effect, the studies
// per design and the plan's own output files. The tests to plan take their options as in an
// analysis; ResolveSettings puts the plan together.
#include "core/option_rows.h"
#include "quellon/planner.h"

namespace quellon {

namespace {

using R = ResolvedSettings;
using C = Choice;

// Shared by the rows whose only effect is a file to write, here -plancsv and -planplot.
// ResolveSettings calls it through the row's apply pointer, and the key is the option's own name,
// so one function serves both: `-plancsv p.csv` sets outputs["-plancsv"] to "p.csv". It doesn't
// check for -plan; ResolvePlan does that afterwards and adds a conflict when the plan is absent.
void Output(const C& c, R& s) {
  // The file name must be present, as at(0) throws on an empty list. ResolveSettings applies an
  // implied option with no values, so a row using this function cannot be the target of another
  // option's implies. A second assignment under the same name replaces the first.
  s.outputs[std::string(c.option->name)] = c.texts.at(0);
}

// A null apply makes ResolveSettings' loop skip the row; ResolvePlan then finds -plan, -effect and
// -studies by these exact names, so a renamed row must be renamed there too. They wait because the
// plan is built as a whole and takes its seed from the permutation settings, which are complete
// only after the loop. With `-plan 10,20 40` the first text gives subjects {10, 20} and the second
// trials {40}, two designs. The defaultValue strings set nothing there: without the option,
// PlanSettings keeps its own initial value, so the two must agree.
constexpr OptionSpec Rows[] = {
    {.name = "-plan",
     .type = OptionType::Counts,
     .values = 2,
     .metavar = "SUBJECTS TRIALS",
     .low = 1,
     .high = MaxPlanTrials,
     .defaultValue = "none",
     .help = "plan a study from the data as a pilot: power and size for the grid of designs",
     .details =
         "plan a study from the data as a pilot instead of analysing it: for every design of "
         "the grid (counts of subjects and trials per condition, each a list separated by "
         "commas, as in `-plan 10,20,30,40 20,40,60,100`) simulate `-studies` studies, run the "
         "tests the options ask for on each and report each test's power and size; the "
         "results file holds the plan's report",
     .usage = "  -plan SUBJECTS TRIALS plan a study from the data as a pilot: power and size "
              "for the\n"
              "                        designs of the grid, e.g. -plan 10,20,30,40 "
              "20,40,60,100\n",
     .method = OptionMethod::Plan,
     .group = OptionGroup::Plan,
     .needs = "two lists of whole numbers separated by commas (counts of subjects and of "
              "trials per condition)",
     .apply = nullptr},  // with -effect, -studies and -seed (ResolveSettings)
    {.name = "-effect",
     .type = OptionType::Effect,
     .values = 1,
     .metavar = "D",
     .low = -1000,
     .high = 1000,
     .defaultValue = "10",
     .help = "the planned violation: XY D ms faster than the bound, or the pilot's own XY",
     .details = "the violation the simulated studies have: XY drawn from each pilot subject's "
                "race-model bound made D ms faster (default 10), or with `pilot` from the pilot "
                "subject's own XY",
     .usage = "  -effect D|pilot       the planned violation: XY D ms faster than the bound, or "
              "the\n"
              "                        pilot's own XY (default 10)\n",
     .method = OptionMethod::Plan,
     .group = OptionGroup::Plan,
     .needs = "a number of ms from -1000 to 1000 or the word pilot",
     .apply = nullptr},  // with -plan (ResolveSettings)
    {.name = "-studies",
     .type = OptionType::Whole,
     .values = 1,
     .metavar = "N",
     .low = 1,
     .high = MaxPlanStudiesPerDesign,
     .defaultValue = "1000",
     .help = "simulated studies per design, for its power and again for its size",
     .details = "the studies simulated per design, for its power and again for its size "
                "(default 1000)",
     .usage = "  -studies N            simulated studies per design, for its power and again for "
              "its\n"
              "                        size (default 1000)\n",
     .method = OptionMethod::Plan,
     .group = OptionGroup::Plan,
     .needs = "a whole number from 1 to 100000",
     .apply = nullptr},  // with -plan (ResolveSettings)
    {.name = "-plancsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the plan's table as CSV",
     .details = "also write the plan's table as CSV "
                "(`test,subjects,trials,effect,studies,rejections,failed,power,se`; the size "
                "rows with effect 0)",
     .usage = "  -plancsv FILE         also write the plan's table as CSV (default: none)\n",
     .method = OptionMethod::Plan,
     .group = OptionGroup::Plan,
     .output = OutputKind::PlanCsv,
     .outputName = "plan's CSV file",
     .outputOrder = 9,
     .needs = "a file name",
     .apply = Output},
    {.name = "-planplot",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also draw power against subjects, PNG, SVG or PDF by extension",
     .details = "also draw each test's power against the subjects, one curve per count of "
                "trials, with the 80 % line: PNG, SVG or PDF by extension, with the figure "
                "options of `-plot`",
     .usage = "  -planplot FILE        also draw power against subjects, PNG, SVG or PDF by "
              "extension\n"
              "                        (default: none)\n",
     .method = OptionMethod::Plan,
     .group = OptionGroup::Plan,
     .output = OutputKind::PlanFigure,
     .outputName = "plan's figure file",
     .outputOrder = 10,
     .needs = "a file name",
     .apply = Output},
};

}  // namespace

// The span owns nothing, but Rows has static storage duration, so callers may keep it, and
// pointers to its rows, for the whole run.
std::span<const OptionSpec> PlanOptionRows() {
  // The array converts to a span that takes its length from the type, so a row added to Rows needs
  // no count changed here.
  return Rows;
}

}  // namespace quellon
