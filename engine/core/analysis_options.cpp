// The option table's rows of the analysis and its tests, in the order of the usage. The usage
// lines are those the program has printed since its first release with options, kept byte for
// byte; a new option is a row here (or in trial_table_options.cpp).
#include <cmath>
#include <vector>

#include "core/option_rows.h"
#include "quellon/limits.h"
#include "quellon/options.h"

namespace quellon {

namespace {

using R = ResolvedSettings;
using C = Choice;

// Takes the value in whichever form the choice carries. A text such as "20" goes unconverted into
// percentilesText and leaves analysis.percentiles alone, while a number 20 goes straight into
// analysis.percentiles and leaves the text alone. A choice with neither changes nothing, so the
// settings keep what they held before.
void Percentiles(const C& c, R& s) {
  // The command line's text is converted by the analysis, as the window's edit is; the
  // packages' number is checked where it is read.
  if (!c.texts.empty()) s.percentilesText = c.texts[0];
  // The cast drops a fraction without a word (10.7 would become 10) and is defined only for values
  // an int can hold. Neither is tested at this point, so the range 1 to MaxPctiles in the option's
  // row has to be enforced before apply runs.
  if (!c.numbers.empty()) s.analysis.percentiles = static_cast<int>(c.numbers[0]);
}

// Shared by the seven rows that name a file: -plot, -csv, -html, -capacityplot, -verticalcsv,
// -singlecsv and -areacsv. It can serve them all because the choice points back to its own row,
// whose name becomes the key. Only the name is recorded; no file is opened or written at this
// stage, so a path that cannot be written does not show up here.
void Output(const C& c, R& s) {
  // The key is the option's name with its dash: "-csv out.csv" gives outputs["-csv"] = "out.csv",
  // and a lookup without the dash would miss it. Applying the same option again replaces the
  // earlier file name. c.option must not be null, and at(0) throws std::out_of_range if the choice
  // carries no text, where plain indexing would read past the end.
  s.outputs[std::string(c.option->name)] = c.texts.at(0);
}

// Each SOA that was a number; the other keeps its value.
void Soas(const C& c, R& s) {
  // NaN is the mark for an SOA that was not a number. With numbers {NaN, 50} soaX keeps its value
  // and soaY becomes 50. The comparison has to be std::isnan, since NaN is unequal even to itself
  // and an == test would never match. The at(0) in the condition has already checked the index
  // that the assignment then uses unchecked.
  if (!std::isnan(c.numbers.at(0))) s.analysis.soaX = c.numbers[0];
  // Tested apart from the first, so a NaN for X does not keep Y from being set. Both numbers must
  // be present even when one is NaN: with a single entry at(1) throws std::out_of_range, and by
  // then soaX may already have been changed.
  if (!std::isnan(c.numbers.at(1))) s.analysis.soaY = c.numbers[1];
  // Set even when both numbers were NaN and neither SOA changed. The flag therefore says that the
  // option was applied, not that soaX or soaY holds a new value.
  s.soasGiven = true;
}

// Designated initializers must follow the order in which OptionSpec declares its fields, so a row
// may leave fields out but not reorder them; a field left out takes its default. A null apply
// marks an option that cannot be settled from its own choice alone, and ResolveSettings handles it
// instead. A row whose file needs a test that is otherwise off names that test's option in
// implies, as -areacsv does with -area. The limits are also spelled out in the texts ("at most
// 100" beside MaxPctiles), so changing a constant means editing help, details, usage and needs as
// well.
constexpr OptionSpec Rows[] = {
    {.name = "-percentiles",
     .aliases = "-pcts -npcts",
     .keyword = "percentiles",
     .type = OptionType::Percentiles,
     .values = 1,
     .metavar = "NN",
     .low = 1,
     .high = MaxPctiles,
     .defaultValue = "10",
     .help = "percentile points, at most 100",
     .details = "NN percentile points (default 10, at most 100), at (i − 0.5)/NN",
     .usage =
         "  -percentiles NN, -pcts NN, -npcts NN  percentile points, at most 100 (default 10)\n",
     .method = OptionMethod::Analysis,
     .needs = "a whole number from 1 to 100",
     .apply = Percentiles},
    {.name = "-soas",
     .keyword = "soa",
     .type = OptionType::Soas,
     .values = 2,
     .metavar = "MM NN",
     .defaultValue = "0 0",
     .help = "SOAs of stimulus X and Y in ms",
     .details = "SOAs of stimulus X and Y in ms (default 0 0), rounded to whole ms",
     .usage = "  -soas MM NN           SOAs of stimulus X and Y in ms (default 0 0)\n",
     .method = OptionMethod::Analysis,
     .needs = "two numbers",
     .apply = Soas},
    {.name = "-skipwarnings",
     .keyword = "skipwarnings",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "report",
     .help = "do not report percentiles that cannot be estimated",
     .details = "do not report percentiles that cannot be estimated (the run still stops there)",
     .usage = "  -skipwarnings         do not report percentiles that cannot be estimated "
              "(default: report)\n",
     .method = OptionMethod::Run,
     .apply = [](const C&, R& s) { s.showWarnings = false; }},
    {.name = "-plot",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the group figure, PNG, SVG or PDF by extension",
     .details = "after a successful analysis, also write the group figure (1000 × 700): PNG for "
                "`.png` or a name without extension, SVG for `.svg`, PDF for `.pdf` (any case); "
                "any other extension is an error",
     .usage = "  -plot FILE            also write the group figure, PNG, SVG or PDF by extension "
              "(default: none)\n",
     .method = OptionMethod::Figure,
     .output = OutputKind::Figure,
     .outputName = "figure file",
     .outputOrder = 2,
     .needs = "a file name",
     .apply = Output},
    {.name = "-csv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the results as CSV",
     .details = "also write the results as CSV (after a failed analysis: the header line only)",
     .usage = "  -csv FILE             also write the results as CSV (default: none)\n",
     .method = OptionMethod::Analysis,
     .output = OutputKind::ResultsCsv,
     .outputName = "CSV file",
     .outputOrder = 1,
     .needs = "a file name",
     .apply = Output},
    {.name = "-html",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the report for a paper as one HTML file",
     .details = "also write the report for a paper: one self-contained HTML file (no script, "
                "nothing fetched) with the data file's SHA-256 and how it was read, each test's "
                "table, figure and results in APA style, a methods paragraph with its references "
                "(APA and BibTeX) and the command that reproduces the run; of an analysis, a plan "
                "or a comparison",
     .usage =
         "  -html FILE            also write the report for a paper as one HTML file: tables,\n"
         "                        figures, APA results, methods, references (default: none)\n",
     .method = OptionMethod::Run,
     .output = OutputKind::HtmlReport,
     .outputName = "HTML report",
     .outputOrder = 13,
     .needs = "a file name",
     .apply = Output},
    {.name = "-permutations",
     .keyword = "permutations",
     .type = OptionType::Whole,
     .values = 1,
     .metavar = "K",
     .low = 1,
     .high = MaxPermutations,
     .defaultValue = "none",
     .help = "also run the permutation test with at most K sign vectors",
     .details = "also run the permutation test of the largest t with at most K sign vectors "
                "(all 2^n when 2^n ≤ K)",
     .usage = "  -permutations K       also run the permutation test with at most K sign vectors "
              "(default: none)\n",
     .method = OptionMethod::Permutation,
     .needs = "a whole number from 1 to 1000000000",
     .apply = nullptr},  // with its range and seed (ResolveSettings)
    {.name = "-permrange",
     .keyword = "permrange",
     .type = OptionType::Range,
     .values = 2,
     .metavar = "LO HI",
     .defaultValue = "0 1",
     .help = "percentile points the permutation test covers",
     .details = "the percentile points the permutation test covers (default 0 1)",
     .usage = "  -permrange LO HI      percentile points the permutation test covers (default 0 "
              "1)\n",
     .method = OptionMethod::Permutation,
     .needs = "two numbers LO HI with LO <= HI (the percentile points to test, between 0 and 1)",
     .apply = nullptr},  // read with the tests it ranges over (ResolveSettings)
    {.name = "-seed",
     .keyword = "seed",
     .type = OptionType::Seed,
     .values = 1,
     .metavar = "S",
     .defaultValue = "1",
     .help = "seed of the permutation test's sign vectors",
     .details = "seed of the random sign vectors (default 1)",
     .usage = "  -seed S               seed of the permutation test's sign vectors (default 1)\n",
     .method = OptionMethod::Permutation,
     .needs = "a whole number from 0 to 18446744073709551615",
     .apply = nullptr},  // read with the tests it seeds (ResolveSettings)
    {.name = "-calibrated",
     .keyword = "calibrated",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also run the calibrated test: bounds less their bias, p from the -permutations "
             "count of studies resampled at the bound",
     .details = "also run the calibrated test: the largest t over the `-permrange` points on "
                "bounds less their small-sample bias, which is measured by resampling each "
                "subject at its own race-model bound; its family-wise p from as many studies "
                "resampled there as `-permutations` gives (default 10000), seeded by `-seed`. "
                "It holds its error rate at the least favourable race model, where the "
                "permutation test's rises above .05 with few trials. A report section and the "
                "CSV columns `bound_cal,t_cal,p_cal` (see The calibrated test)",
     .usage = "  -calibrated           also run the calibrated test: bounds less their bias, p "
              "from the\n"
              "                        -permutations count of studies resampled at the bound "
              "(default: no)\n",
     .method = OptionMethod::Calibrated,
     .apply = nullptr},  // with the permutation test's settings (ResolveSettings)
    {.name = "-grice",
     .keyword = "grice",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also test the Grice (lower) bound of the race model",
     .details = "also test the race model's lower (Grice) bound, min(X + SOA X, Y + SOA Y): a "
                "paired t of XY minus the bound at each point, marked when t > 0 and p < .05; a "
                "report section after the summary, a curve in the figure, CSV columns",
     .usage = "  -grice                also test the Grice (lower) bound of the race model "
              "(default: no)\n",
     .method = OptionMethod::Grice,
     .apply = [](const C&, R& s) { s.analysis.grice = true; }},
    {.name = "-capacity",
     .keyword = "capacity",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also run the capacity test, UCIP, OR design",
     .details = "also run the capacity test (Houpt & Townsend's UCIP test, OR design): z, p and "
                "super, limited or unlimited capacity per subject, and Stouffer's z for the "
                "group; a report section and CSV columns",
     .usage = "  -capacity             also run the capacity test, UCIP, OR design (default: "
              "no)\n",
     .method = OptionMethod::Capacity,
     .apply = [](const C&, R& s) { s.analysis.capacity = true; }},
    {.name = "-capacityplot",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the capacity figure C(t), PNG, SVG or PDF",
     .details = "also write the capacity figure C(t), with the figure types and checks of "
                "`-plot` (implies `-capacity`)",
     .usage = "  -capacityplot FILE    also write the capacity figure C(t), PNG, SVG or PDF "
              "(default: none)\n",
     .method = OptionMethod::Capacity,
     .output = OutputKind::CapacityFigure,
     .outputName = "capacity figure file",
     .outputOrder = 3,
     .implies = "-capacity",
     .needs = "a file name",
     .apply = Output},
    {.name = "-design",
     .keyword = "design",
     .type = OptionType::Choice,
     .values = 1,
     .metavar = "and|or",
     .choices = "or|and",
     .defaultValue = "or",
     .help = "the capacity test's task: either target (or) or both (and)",
     .details = "the task of the capacity test: OR (either target suffices, the default) or AND "
                "(both targets must be detected: the UCIP-AND test and C_AND(t))",
     .usage = "  -design and|or        the capacity test's task: either target (or) or both "
              "(and)\n"
              "                        (default or)\n",
     .method = OptionMethod::Capacity,
     .needs = "and or or",
     .apply = [](const C& c, R& s) { s.analysis.andDesign = c.texts.at(0) == "and"; }},
    {.name = "-plotsize",
     .type = OptionType::FigureSize,
     .values = 1,
     .metavar = "WxH",
     .defaultValue = "1000 x 700 pixels",
     .help = "size of both figures in cm or in, e.g. 16x10cm",
     .details = "the size of both figures in cm or in, each side 2 to 100 cm: `16x10cm`, "
                "`6.5x4in` (also `16 x 10 cm`, `16,5x10cm`); default 1000 × 700 pixels. The "
                "text keeps a readable size in small figures; SVG and PDF files carry the size",
     .usage = "  -plotsize WxH         size of both figures in cm or in, e.g. 16x10cm (default: "
              "1000 x 700\n"
              "                        pixels)\n",
     .method = OptionMethod::Figure,
     .needs = "WIDTHxHEIGHT in cm or in, each side from 2 to 100 cm (e.g. 16x10cm)",
     .apply =
         [](const C& c, R& s) {
           // No unit is converted here, so the numbers must already be in inches when apply runs,
           // whichever unit the user typed. At 2.54 cm to the inch, 16x10cm has to arrive as about
           // 6.30 and 3.94, while 6.5x4in arrives as 6.5 and 4. The row declares one value because
           // WxH is a single argument, yet that argument yields two numbers.
           s.figure.widthInches = c.numbers.at(0);
           // The height is the second number, following the order of WxH. Width and height are set
           // together by this one option, so a choice with only one number throws at this line,
           // after the width has already been stored.
           s.figure.heightInches = c.numbers.at(1);
         }},
    {.name = "-plotdpi",
     .type = OptionType::Whole,
     .values = 1,
     .metavar = "N",
     .low = MinFigureDpi,
     .high = MaxFigureDpi,
     .defaultValue = "96",
     .help = "resolution of a PNG figure in dots per inch, 50 to 1200",
     .details = "the resolution of a PNG figure, 50 to 1200 dots per inch (default 96), written "
                "into the file; at most 100 million pixels",
     .usage = "  -plotdpi N            resolution of a PNG figure in dots per inch, 50 to 1200 "
              "(default 96)\n",
     .method = OptionMethod::Figure,
     .needs = "a whole number from 50 to 1200",
     .apply = [](const C& c, R& s) { s.figure.dpi = static_cast<int>(c.numbers.at(0)); }},
    {.name = "-plottitle",
     .type = OptionType::Title,
     .values = 1,
     .metavar = "TEXT",
     .defaultValue = "what they show",
     .help = "title of both figures, \"\" for none",
     .details = "the title of both figures; `\"\"` removes it (default: the data file, subjects "
                "and SOAs)",
     .usage = "  -plottitle TEXT       title of both figures, \"\" for none (default: what they "
              "show)\n",
     .method = OptionMethod::Figure,
     .needs = "a text (\"\" for no title)",
     .apply = [](const C& c, R& s) { s.figure.title = c.texts.at(0); }},
    {.name = "-vertical",
     .keyword = "vertical",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also run the vertical test at fixed times, omissions and catch trials included",
     .details = "also run the vertical test at fixed times: defective CDFs over all trials "
                "presented (omissions count), the kill-the-twin correction with catch trials, "
                "and the maximum-t sign-permutation test over the points with the "
                "`-permutations` count (default 10000) and `-seed` (see Omissions and fast "
                "guesses)",
     .usage = "  -vertical             also run the vertical test at fixed times, omissions and "
              "catch\n"
              "                        trials included (default: no)\n",
     .method = OptionMethod::Vertical,
     .apply = nullptr},  // with the permutation test's settings (ResolveSettings)
    {.name = "-vpoints",
     .keyword = "vpoints",
     .type = OptionType::Points,
     .values = 3,
     .metavar = "LO HI STEP",
     .defaultValue = "0.05 0.30 0.05",
     .help = "its time points as quantiles of the pooled RTs",
     .details = "the vertical test's points: the quantiles LO, LO + STEP, ..., HI of each "
                "subject's pooled RTs (default `0.05 0.30 0.05`, six points)",
     .usage = "  -vpoints LO HI STEP   its time points as quantiles of the pooled RTs (default "
              "0.05 0.30 0.05)\n",
     .method = OptionMethod::Vertical,
     .needs = "three numbers LO HI STEP with 0 < LO <= HI < 1 and STEP > 0",
     .apply = nullptr},  // with the vertical test (ResolveSettings)
    {.name = "-verticalcsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write its table as CSV, implies -vertical",
     .details = "also write the vertical test's table as CSV "
                "(`subject,label,p,time,d,t,p_fwer`; implies `-vertical`)",
     .usage = "  -verticalcsv FILE     also write its table as CSV, implies -vertical (default: "
              "none)\n",
     .method = OptionMethod::Vertical,
     .output = OutputKind::VerticalCsv,
     .outputName = "vertical test's CSV file",
     .outputOrder = 6,
     .implies = "-vertical",
     .needs = "a file name",
     .apply = Output},
    {.name = "-single",
     .keyword = "single",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also test each participant alone against the race-model bound (bootstrap at the "
             "bound)",
     .details = "also test each participant alone against the race-model bound: the largest "
                "distance D of the XY CDF above the empirical bound, its p from bootstrap "
                "resamples drawn at the bound (`-resamples`, `-seed`), and the positive area A+ "
                "between them. A participant with fewer than 20 trials in a condition is not "
                "tested alone (with fewer the test rejects a true race model too often; see One "
                "participant, and the violation area)",
     .usage = "  -single               also test each participant alone against the race-model "
              "bound\n"
              "                        (bootstrap at the bound; default: no)\n",
     .method = OptionMethod::Single,
     .apply = nullptr},  // with the seed (ResolveSettings)
    {.name = "-resamples",
     .keyword = "resamples",
     .type = OptionType::Whole,
     .values = 1,
     .metavar = "B",
     .low = 1,
     .high = 100000000,
     .defaultValue = "9999",
     .help = "its bootstrap resamples per participant",
     .details = "the single-participant test's bootstrap resamples per participant (default "
                "9999)",
     .usage = "  -resamples B          its bootstrap resamples per participant (default 9999)\n",
     .method = OptionMethod::Single,
     .needs = "a whole number from 1 to 100000000",
     .apply = nullptr},  // with the single-participant test (ResolveSettings)
    {.name = "-singlecsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write its table as CSV, implies -single",
     .details = "also write its table as CSV "
                "(`subject,label,n_x,n_y,n_xy,d,t,f_xy,bound,p,a_plus,p_area`; implies "
                "`-single`)",
     .usage = "  -singlecsv FILE       also write its table as CSV, implies -single (default: "
              "none)\n",
     .method = OptionMethod::Single,
     .output = OutputKind::SingleCsv,
     .outputName = "single-participant test's CSV file",
     .outputOrder = 7,
     .implies = "-single",
     .needs = "a file name",
     .apply = Output},
    {.name = "-area",
     .keyword = "area",
     .type = OptionType::Flag,
     .values = 0,
     .defaultValue = "no",
     .help = "also measure the violation area per subject and test it across subjects",
     .details = "also measure the area between the XY CDF and the bound per subject (A, A+, A−, "
                "the bias-corrected A_bc) and test A and A_bc across subjects (one-sided t, "
                "sign-flip test with the `-permutations` count and `-seed`)",
     .usage = "  -area                 also measure the violation area per subject and test it "
              "across\n"
              "                        subjects (default: no)\n",
     .method = OptionMethod::Area,
     .apply = nullptr},  // with the permutation test's settings (ResolveSettings)
    {.name = "-areacsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write its table as CSV, implies -area",
     .details = "also write its table as CSV "
                "(`subject,label,a,a_plus,a_minus,delta,a_bc,mean_bound,mean_xy,t,p_t,p_signflip`; "
                "implies `-area`)",
     .usage = "  -areacsv FILE         also write its table as CSV, implies -area (default: "
              "none)\n",
     .method = OptionMethod::Area,
     .output = OutputKind::AreaCsv,
     .outputName = "violation area's CSV file",
     .outputOrder = 8,
     .implies = "-area",
     .needs = "a file name",
     .apply = Output},
};

}  // namespace

// Gives other source files their access to Rows, which has internal linkage and cannot be named
// outside this one. The span does not own the rows; it stays valid for the whole run because a
// constexpr array at namespace scope has static storage. Being a constant, the array is also ready
// before any code runs, so this may be called at any time, even while other statics are being
// initialized.
std::span<const OptionSpec> AnalysisOptionRows() {
  // The length of the span is taken from the array's own bound, so a row added to Rows is picked
  // up with no count to keep in step.
  return Rows;
}

namespace {

// Joins the four groups of rows into one list, and the order of the steps is the order of the
// list: analysis, plan, trial table, comparison. Nothing is sorted, and nothing checks that two
// groups do not use the same name or alias, so a new row needs a name that is free in all four.
std::vector<OptionSpec> AllRows() {
  // Each group's function is called twice, once for begin and once for end. That forms a valid
  // range only if both calls describe the same storage, as AnalysisOptionRows does by viewing a
  // static array. A group function that built a new container on each call would break this.
  std::vector<OptionSpec> rows(AnalysisOptionRows().begin(), AnalysisOptionRows().end());
  // The rows are copied, not referenced. Each insert at the end may move the rows already there to
  // new memory, so no pointer or span into this vector may be taken before the last group has been
  // added.
  rows.insert(rows.end(), PlanOptionRows().begin(), PlanOptionRows().end());
  // Swapping this step with one of its neighbours would compile and keep the same set of options,
  // but would change the sequence seen by anything that walks Options() from front to back.
  rows.insert(rows.end(), TrialTableOptionRows().begin(), TrialTableOptionRows().end());
  // A further group of options would need its own insert in this function: a group that is not
  // added here does not appear in Options(), however complete its rows are.
  rows.insert(rows.end(), ComparisonOptionRows().begin(), ComparisonOptionRows().end());
  // Returned by value without copying the rows again, since a local vector is moved or built
  // directly in the caller's place. From then on the addresses of the rows are settled.
  return rows;
}

}  // namespace

// The full list, across all groups, in the order AllRows gives it. Callers get a read-only view of
// one shared list, so a pointer to a row, such as the one a Choice carries in its option field,
// can be kept for as long as the program runs normally.
std::span<const OptionSpec> Options() {
  // Built on the first call and reused afterwards, so the groups are joined once. The language
  // guarantees that threads arriving together wait for that one construction. AllRows must not
  // call Options() itself, directly or through a group's function, because entering this
  // initialization again while it is running is undefined behaviour.
  static const std::vector<OptionSpec> rows = AllRows();
  // The const vector is never resized, so the span and the rows it shows keep their addresses from
  // one call to the next. Returning AllRows() directly would instead leave the span pointing at a
  // destroyed temporary.
  return rows;
}

}  // namespace quellon
