/*
 * Reads the batch options and builds the usage from one constant table, so an option's name, help
 * lines and parser stand together. The OptionScan helpers at the top fetch parameters by position
 * and word the error messages; the small functions after them cover option shapes that several
 * rows share. A row's parser gets the scan and the option's position, writes into the command line
 * state, and reports trouble in one of two error lists or through showIllegalParams. Parsers set
 * the scan's value count to 0 when their values are missing, and otherwise leave it alone. The
 * exact-name lookup at the end also serves the helpers, which use it to tell a value from the next
 * option.
 */
#include "app/option_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/command_line.h"
#include "app/figure_options.h"
#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "quellon/table_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

// Position i maps to params[i - 1]: with four parameters, Param(4) is params[3], while Param(0)
// and Param(5) are empty. A missing parameter therefore looks the same as an empty one that was
// given, and callers that must tell them apart compare the position with params.size() themselves.
std::string OptionScan::Param(std::size_t i) const {
  return i >= 1 && i <= params.size() ? params[i - 1] : std::string();
}

// With i = 3 and count = 2 this gives parameters 4 and 5 with one blank between them. A position
// past the end adds an empty text but still its blank, so a caller that may run past the end has
// to limit the count first, as GivenInstead does.
std::string OptionScan::Joined(std::size_t i, std::size_t count) const {
  std::string given;
  for (std::size_t k = 1; k <= count; ++k) {
    if (k > 1) given += ' ';
    given += Param(i + k);
  }
  return given;
}

// Quotes only what is really there. For an option at position 5 of 6 that wants three values,
// min(3, 6 - 5) is 1 and one parameter is quoted; at position 6 nothing follows and the message
// ends after what the option needs.
std::string OptionScan::GivenInstead(std::size_t i, std::size_t count) const {
  if (i + 1 > params.size()) return {};
  return ", not " + Quoted(Joined(i, std::min(count, params.size() - i)));
}

// Used when values are there but cannot be accepted. It leaves the scan's value count alone, so
// the rejected values still count as belonging to the option, unlike the missing case, where the
// parsers set the count to 0.
void OptionScan::BadValue(std::vector<std::string>& errors, std::string_view option,
                          std::string_view needs, std::size_t i, std::size_t count) {
  errors.push_back("Option " + std::string(option) + " needs " + std::string(needs) + ", not " +
                   Quoted(Joined(i, count)) + ".");
}

void OptionScan::MissingValues(std::vector<std::string>& errors, std::string_view option,
                               std::string_view needs, std::size_t i, std::size_t count) {
  errors.push_back("Option " + std::string(option) + " needs " + std::string(needs) +
                   GivenInstead(i, count) + ".");
}

// All or nothing: one missing value, or one that is an option's name or a help request, gives
// nullopt and the values collected so far are dropped. A parser can thus store a whole set without
// leaving a half-filled one behind.
std::optional<std::vector<std::string>> OptionScan::ValuesAfter(std::size_t i,
                                                                std::size_t count) const {
  std::vector<std::string> values;
  for (std::size_t k = 1; k <= count; ++k) {
    std::string value = Param(i + k);
    // The position is compared with the size because Param gives an empty text past the end. An
    // empty value that was really given passes. Only exact option names are refused, so a value
    // such as -5 or -other is still taken as text.
    if (i + k > params.size() || FindOption(value) != nullptr || IsHelpRequest(value))
      return std::nullopt;
    values.push_back(std::move(value));
  }
  return values;
}

namespace {

using Scan = OptionScan;
constexpr OptionGroup Analysis = OptionGroup::Analysis;
constexpr OptionGroup TrialTable = OptionGroup::TrialTable;

// A file name option: its value must be there and must not be an option itself.
void FileName(Scan& s, std::size_t i, std::string_view option, bool CommandLineState::*given,
              std::string CommandLineState::*fileName, bool tableOption) {
  const std::string value = s.Param(i + 1);
  // Stricter than ValuesAfter: an empty name is refused too, since it could not name an output
  // file.
  if (i + 1 > s.params.size() || value.empty() || FindOption(value) != nullptr ||
      IsHelpRequest(value)) {
    s.MissingValues(tableOption ? s.tableValueErrors : s.valueErrors, option, "a file name", i, 1);
    // Gives the following parameters back to the scan. In "-csv -plot a.png" the -csv option lacks
    // its name, and with a count of 0 -plot is still read as an option instead of being swallowed
    // as the value of -csv.
    s.values = 0;
    return;
  }
  // The flag and the name are set together and only after the checks, so a set flag comes with a
  // name that is not empty. Giving the option again replaces the name.
  s.cl.*given = true;
  s.cl.*fileName = value;
}

// A table option with one text value (a column's or a sheet's name, a condition value): it
// must be there and must not be an option itself.
void TableValue(Scan& s, std::size_t i, std::string_view option, std::string_view needs,
                std::string ImportSettings::*value) {
  // The member pointer selects the setting to fill, so one function serves several rows. A second
  // use of the same option overwrites the first, whereas Filter collects its uses.
  if (auto values = s.ValuesAfter(i, 1)) {
    s.cl.Import.*value = (*values)[0];
  } else {
    s.MissingValues(s.tableValueErrors, option, needs, i, 1);
    s.values = 0;
  }
}

// -keep and -drop: a column and a value that must be there and must not be options.
void Filter(Scan& s, std::size_t i, std::string_view option,
            std::vector<RowFilter> ImportSettings::*filters) {
  // Each use appends one column and value pair, which is what makes -keep and -drop repeatable;
  // the order on the command line is kept. An empty value is accepted, so a filter can name empty
  // cells.
  if (auto filter = s.ValuesAfter(i, 2)) {
    (s.cl.Import.*filters).push_back({(*filter)[0], (*filter)[1]});
  } else {
    s.MissingValues(s.tableValueErrors, option, "a column and a value", i, 2);
    s.values = 0;
  }
}

void Percentiles(Scan& s, std::size_t i) {
  // Unconverted: the analysis converts it, as it converts the window's edit.
  s.cl.PctsGiven = true;
  // Three rows share this parser, so the three spellings write the same field and the last one on
  // the command line wins.
  s.cl.PctsText = s.Param(i + 1);
}

// The rows, in the order of the usage. The lines of the usage are those of the program's
// first release with options, kept byte for byte.
constexpr std::array<OptionRow, 41> Rows = {{
    {"-percentiles", 1, Analysis,
     "  -percentiles NN, -pcts NN, -npcts NN  percentile points, at most 100 (default 10)\n",
     Percentiles},
    {"-pcts", 1, Analysis, "", Percentiles},
    {"-npcts", 1, Analysis, "", Percentiles},
    {"-soas", 2, Analysis, "  -soas MM NN           SOAs of stimulus X and Y in ms (default 0 0)\n",
     [](Scan& s, std::size_t i) {
       // Two independent conversions: a bad first value does not stop the second.
       if (auto v = TryTextToReal(s.Param(i + 1), s.regional))
         s.cl.Analysis.soaX = *v;
       else
         s.showIllegalParams();
       if (auto v = TryTextToReal(s.Param(i + 2), s.regional))
         s.cl.Analysis.soaY = *v;
       else
         s.showIllegalParams();
       // Set even if a conversion failed. This parser assigns only the side that converted, so in
       // "-soas abc 50" soaY becomes 50 and soaX is not written here.
       s.cl.SoasGiven = true;
     }},
    {"-skipwarnings", 0, Analysis,
     "  -skipwarnings         do not report percentiles that cannot be estimated (default: "
     "report)\n",
     [](Scan& s, std::size_t) { s.cl.ShowWarnings = false; }},
    {"-plot", 1, Analysis,
     "  -plot FILE            also write the group figure, PNG, SVG or PDF by extension "
     "(default: none)\n",
     [](Scan& s, std::size_t i) {
       // The final false sends a missing name to valueErrors, the list for options that do not
       // depend on a trial table; the file options of the table group pass true.
       FileName(s, i, "-plot", &CommandLineState::PlotGiven, &CommandLineState::PlotFileName,
                false);
     }},
    {"-csv", 1, Analysis, "  -csv FILE             also write the results as CSV (default: none)\n",
     [](Scan& s, std::size_t i) {
       FileName(s, i, "-csv", &CommandLineState::CsvGiven, &CommandLineState::CsvFileName, false);
     }},
    {"-permutations", 1, Analysis,
     "  -permutations K       also run the permutation test with at most K sign vectors "
     "(default: none)\n",
     [](Scan& s, std::size_t i) {
       const auto k = TryTextToInt(s.Param(i + 1));
       // The optional is tested before it is read, and both ends of the range are allowed. The
       // flag and the count are set only inside this branch, so a refused count does not switch
       // the test on.
       if (k && *k >= 1 && *k <= MaxPermutations) {
         s.cl.PermutationGiven = true;
         s.cl.Permutation.permutations = *k;
       } else {
         s.BadValue(s.valueErrors, "-permutations",
                    "a whole number from 1 to " + std::to_string(MaxPermutations), i, 1);
       }
     }},
    {"-permrange", 2, Analysis,
     "  -permrange LO HI      percentile points the permutation test covers (default 0 1)\n",
     [](Scan& s, std::size_t i) {
       const auto low = TryTextToReal(s.Param(i + 1), s.regional);
       const auto high = TryTextToReal(s.Param(i + 2), s.regional);
       // Both numbers are converted before either is stored, so a bad pair leaves the earlier
       // range whole. LO equal to HI is accepted; a NaN on either side fails the comparison and is
       // refused.
       if (low && high && *low <= *high) {
         s.cl.Permutation.low = *low;
         s.cl.Permutation.high = *high;
       } else {
         s.BadValue(s.valueErrors, "-permrange",
                    "two numbers LO HI with LO <= HI (the percentile points to test, between 0 "
                    "and 1)",
                    i, 2);
       }
     }},
    {"-seed", 1, Analysis,
     "  -seed S               seed of the permutation test's sign vectors (default 1)\n",
     [](Scan& s, std::size_t i) {
       // Goes through an unsigned 64-bit conversion and not through a real number: a double holds
       // every whole number exactly only up to 2^53, so large seeds would be rounded and different
       // seeds could become one.
       if (auto v = TryTextToUInt64(s.Param(i + 1)))
         s.cl.Permutation.seed = *v;
       else
         s.BadValue(s.valueErrors, "-seed", "a whole number from 0 to 18446744073709551615", i, 1);
     }},
    {"-calibrated", 0, Analysis,
     "  -calibrated           also run the calibrated test: bounds less their bias, p from the\n"
     "                        -permutations count of studies resampled at the bound (default: "
     "no)\n",
     [](Scan& s, std::size_t) { s.cl.CalibratedGiven = true; }},
    {"-grice", 0, Analysis,
     "  -grice                also test the Grice (lower) bound of the race model (default: "
     "no)\n",
     [](Scan& s, std::size_t) { s.cl.Analysis.grice = true; }},
    {"-capacity", 0, Analysis,
     "  -capacity             also run the capacity test, UCIP, OR design (default: no)\n",
     [](Scan& s, std::size_t) { s.cl.Analysis.capacity = true; }},
    {"-capacityplot", 1, Analysis,
     "  -capacityplot FILE    also write the capacity figure C(t), PNG, SVG or PDF (default: "
     "none)\n",
     [](Scan& s, std::size_t i) {
       FileName(s, i, "-capacityplot", &CommandLineState::CapacityPlotGiven,
                &CommandLineState::CapacityPlotFileName, false);
       // The plot needs the capacity test, so asking for the figure turns the test on. FileName
       // returns nothing, so the flag is what tells whether a name was accepted; a first
       // -capacityplot without a name does not start the test.
       if (s.cl.CapacityPlotGiven) s.cl.Analysis.capacity = true;
     }},
    {"-design", 1, Analysis,
     "  -design and|or        the capacity test's task: either target (or) or both (and)\n"
     "                        (default or)\n",
     [](Scan& s, std::size_t i) {
       const std::string design = s.Param(i + 1);
       // Only the two lowercase words match. The check comes first because the assignment alone
       // would turn any other word into the OR design.
       if (design == "and" || design == "or")
         s.cl.Analysis.andDesign = design == "and";
       else
         s.BadValue(s.valueErrors, "-design", "and or or", i, 1);
     }},
    {"-plotsize", 1, Analysis,
     "  -plotsize WxH         size of both figures in cm or in, e.g. 16x10cm (default: 1000 x "
     "700\n"
     "                        pixels)\n",
     [](Scan& s, std::size_t i) {
       // Width and height arrive as one pair, so a size with one bad side changes neither field.
       // The fields hold inches whatever unit was typed: 16x10cm is about 6.30 by 3.94 inches.
       if (const auto size = ParseFigureSize(s.Param(i + 1))) {
         s.cl.Figure.widthInches = size->first;
         s.cl.Figure.heightInches = size->second;
       } else {
         s.BadValue(s.valueErrors, "-plotsize",
                    "WIDTHxHEIGHT in cm or in, each side from 2 to 100 cm (e.g. 16x10cm)", i, 1);
       }
     }},
    {"-plotdpi", 1, Analysis,
     "  -plotdpi N            resolution of a PNG figure in dots per inch, 50 to 1200 (default "
     "96)\n",
     [](Scan& s, std::size_t i) {
       if (const auto dpi = ParseFigureDpi(s.Param(i + 1)))
         s.cl.Figure.dpi = *dpi;
       else
         s.BadValue(s.valueErrors, "-plotdpi", "a whole number from 50 to 1200", i, 1);
     }},
    {"-plottitle", 1, Analysis,
     "  -plottitle TEXT       title of both figures, \"\" for none (default: what they show)\n",
     [](Scan& s, std::size_t i) {
       // Any text, the empty one included (no title); only a missing value is an error.
       if (i + 1 <= s.params.size())
         s.cl.Figure.title = s.Param(i + 1);
       else
         s.valueErrors.push_back("Option -plottitle needs a text (\"\" for no title).");
     }},
    {"-vertical", 0, Analysis,
     "  -vertical             also run the vertical test at fixed times, omissions and catch\n"
     "                        trials included (default: no)\n",
     [](Scan& s, std::size_t) { s.cl.VerticalGiven = true; }},
    {"-vpoints", 3, Analysis,
     "  -vpoints LO HI STEP   its time points as quantiles of the pooled RTs (default 0.05 0.30 "
     "0.05)\n",
     [](Scan& s, std::size_t i) {
       const auto low = TryTextToReal(s.Param(i + 1), s.regional);
       const auto high = TryTextToReal(s.Param(i + 2), s.regional);
       const auto step = TryTextToReal(s.Param(i + 3), s.regional);
       // Written as the negation of what is valid, so that a NaN, which fails every comparison
       // here, is refused as well. The three optionals are tested first, because reading an empty
       // one is undefined. LO equal to HI is allowed, while 0 and 1 themselves are not.
       if (!(low && high && step && *low > 0 && *low <= *high && *high < 1 && *step > 0)) {
         s.BadValue(s.valueErrors, "-vpoints",
                    "three numbers LO HI STEP with 0 < LO <= HI < 1 and STEP > 0", i, 3);
         return;
       }
       // Works on a copy so that the number of points can be checked before the settings change;
       // on either early return the earlier points stay in force. Starting from the current
       // settings also keeps their other fields.
       VerticalSettings points = s.cl.Vertical;
       points.low = *low;
       points.high = *high;
       points.step = *step;
       // A positive STEP alone does not limit the number of points: 0.1 to 0.9 by 0.0001 asks for
       // about 8000. The count comes from VerticalPoints itself and not from a division here, so
       // rounding at the upper end cannot make the two disagree.
       if (VerticalPoints(points).size() > MaxVerticalPoints) {
         s.valueErrors.push_back(
             "Option -vpoints gives more than " + std::to_string(MaxVerticalPoints) +
             " points from LO to HI by STEP; a larger STEP, not " + Quoted(s.Joined(i, 3)) + ".");
         return;
       }
       s.cl.Vertical = points;
     }},
    {"-verticalcsv", 1, Analysis,
     "  -verticalcsv FILE     also write its table as CSV, implies -vertical (default: none)\n",
     [](Scan& s, std::size_t i) {
       // Sets only the CSV flag and the name. Unlike -capacityplot, this row does not switch its
       // test on: VerticalGiven stays as it was. The rows of -singlecsv and -areacsv work the same
       // way with SingleGiven and AreaGiven.
       FileName(s, i, "-verticalcsv", &CommandLineState::VerticalCsvGiven,
                &CommandLineState::VerticalCsvFileName, false);
     }},
    {"-single", 0, Analysis,
     "  -single               also test each participant alone against the race-model bound\n"
     "                        (bootstrap at the bound; default: no)\n",
     [](Scan& s, std::size_t) { s.cl.SingleGiven = true; }},
    {"-resamples", 1, Analysis,
     "  -resamples B          its bootstrap resamples per participant (default 9999)\n",
     [](Scan& s, std::size_t i) {
       const auto count = TryTextToReal(s.Param(i + 1), s.regional);
       // Read as a real number, so wholeness is tested apart: 2.5 fails because its floor is 2.
       // The upper limit is checked before the cast and fits a 32-bit int; converting a double
       // beyond the range of int would be undefined.
       if (count && *count >= 1 && *count <= 100000000 && *count == std::floor(*count))
         s.cl.Single.resamples = static_cast<int>(*count);
       else
         s.BadValue(s.valueErrors, "-resamples", "a whole number from 1 to 100000000", i, 1);
     }},
    {"-singlecsv", 1, Analysis,
     "  -singlecsv FILE       also write its table as CSV, implies -single (default: none)\n",
     [](Scan& s, std::size_t i) {
       FileName(s, i, "-singlecsv", &CommandLineState::SingleCsvGiven,
                &CommandLineState::SingleCsvFileName, false);
     }},
    {"-area", 0, Analysis,
     "  -area                 also measure the violation area per subject and test it across\n"
     "                        subjects (default: no)\n",
     [](Scan& s, std::size_t) { s.cl.AreaGiven = true; }},
    {"-areacsv", 1, Analysis,
     "  -areacsv FILE         also write its table as CSV, implies -area (default: none)\n",
     [](Scan& s, std::size_t i) {
       FileName(s, i, "-areacsv", &CommandLineState::AreaCsvGiven,
                &CommandLineState::AreaCsvFileName, false);
     }},
    {"-table", 3, TrialTable,
     "  -table S C R          header texts of the subject, condition and RT columns (default: "
     "none)\n",
     [](Scan& s, std::size_t i) {
       // The trial table counts as given only once the three names are there, so TableGiven
       // implies that the subject, condition and RT columns were set together.
       if (auto names = s.ValuesAfter(i, 3)) {
         s.cl.TableGiven = true;
         s.cl.Import.subjectColumn = (*names)[0];
         s.cl.Import.conditionColumn = (*names)[1];
         s.cl.Import.rtColumn = (*names)[2];
       } else {
         // Goes to valueErrors although the option belongs to the table group. A failed -table
         // does not set TableGiven, and the errors in tableValueErrors are meant for runs that
         // have a table, so this message needs the list that stops any run.
         s.MissingValues(s.valueErrors, "-table", "the subject, condition and RT column names", i,
                         3);
         s.values = 0;
       }
     }},
    {"-conditions", 3, TrialTable,
     "  -conditions X Y XY    condition values of X, Y and XY (default X Y XY)\n",
     [](Scan& s, std::size_t i) {
       if (auto names = s.ValuesAfter(i, 3)) {
         // The order is fixed: index 0 is X, 1 is Y and 2 is XY. The three are replaced together,
         // never one by one.
         for (int c = 0; c < 3; ++c) s.cl.Import.conditionValues[c] = (*names)[c];
       } else {
         s.MissingValues(s.tableValueErrors, "-conditions", "the values of X, Y and XY", i, 3);
         s.values = 0;
       }
     }},
    {"-keep", 2, TrialTable,
     "  -keep COLUMN VALUE    use only rows where COLUMN is VALUE; repeatable (default: all "
     "rows)\n",
     [](Scan& s, std::size_t i) { Filter(s, i, "-keep", &ImportSettings::keep); }},
    {"-drop", 2, TrialTable,
     "  -drop COLUMN VALUE    leave out rows where COLUMN is VALUE; repeatable (default: none)\n",
     [](Scan& s, std::size_t i) { Filter(s, i, "-drop", &ImportSettings::drop); }},
    {"-rtrange", 2, TrialTable,
     "  -rtrange MIN MAX      use only RTs from MIN to MAX ms (default: all)\n",
     [](Scan& s, std::size_t i) {
       const auto low = TryTextToReal(s.Param(i + 1), s.regional);
       const auto high = TryTextToReal(s.Param(i + 2), s.regional);
       // Both limits are stored with the flag or not at all, and MIN may equal MAX.
       if (low && high && *low <= *high) {
         s.cl.Import.rangeGiven = true;
         s.cl.Import.rtMin = *low;
         s.cl.Import.rtMax = *high;
       } else {
         // The message depends on what failed. For "500 200" both numbers convert, so it names the
         // rule MIN <= MAX; for "200 abc" it asks only for two numbers.
         s.BadValue(s.tableValueErrors, "-rtrange",
                    low && high ? "two numbers (MIN MAX) with MIN <= MAX" : "two numbers (MIN MAX)",
                    i, 2);
       }
     }},
    {"-rtunit", 1, TrialTable, "  -rtunit s|ms|0.1ms    unit of the RT column (default ms)\n",
     [](Scan& s, std::size_t i) {
       // The unit and its flag are set together, so RtUnitGiven tells an explicit ms apart from
       // the default ms.
       if (const std::optional<RtUnit> unit = RtUnitNamed(s.Param(i + 1))) {
         s.cl.Import.rtUnit = *unit;
         s.cl.RtUnitGiven = true;
       } else {
         s.BadValue(s.tableValueErrors, "-rtunit", "s, ms or 0.1ms", i, 1);
       }
     }},
    {"-skiprows", 1, TrialTable,
     "  -skiprows N           lines before the header row (default: the first line that holds\n"
     "                        the columns named)\n",
     [](Scan& s, std::size_t i) {
       const auto n = TryTextToInt(s.Param(i + 1));
       // 0 is a valid answer, meaning that the header is the first line; only negative or
       // unreadable counts are refused.
       if (n && *n >= 0)
         s.cl.Import.skipRows = *n;
       else
         s.BadValue(s.tableValueErrors, "-skiprows", "a number of lines", i, 1);
     }},
    {"-columns", 1, TrialTable,
     "  -columns \"N1,N2,...\"  names of the columns of a table without a header row (default:\n"
     "                        its header row)\n",
     [](Scan& s, std::size_t i) {
       static constexpr const char* Needs =
           "the column names separated by commas (\"subject,condition,rt\")";
       const auto value = s.ValuesAfter(i, 1);
       if (!value) {
         s.MissingValues(s.tableValueErrors, "-columns", Needs, i, 1);
         s.values = 0;
         return;
       }
       std::vector<std::string> names;
       // A view into the string held by value, which outlives the loop, so cutting off names moves
       // the view and copies nothing.
       std::string_view list = (*value)[0];
       while (true) {
         const std::size_t comma = list.find(',');
         // Adds the name before looking for the end, so the last one is not lost. For "subject,
         // condition,rt" the comma is at 7: "subject" is added and 8 characters are dropped; then
         // " condition" is trimmed and added; then no comma is left, substr takes the rest, "rt",
         // and the loop ends.
         names.emplace_back(TrimCell(list.substr(0, comma)));
         if (comma == std::string_view::npos) break;
         list.remove_prefix(comma + 1);
       }
       // Empty names come from "a,,b", from a trailing comma or from an empty list, which still
       // yields one empty name. A single one refuses the whole list, because dropping it would
       // shift the later names to the wrong columns.
       if (std::any_of(names.begin(), names.end(), [](const auto& n) { return n.empty(); }))
         s.BadValue(s.tableValueErrors, "-columns", Needs, i, 1);
       else
         s.cl.Import.columns = std::move(names);
     }},
    {"-soacolumn", 1, TrialTable,
     "  -soacolumn COLUMN     the SOA (ms, Y after X) of each XY row: one analysis per SOA,\n"
     "                        its output files named -soa<SOA> (default: none)\n",
     [](Scan& s, std::size_t i) {
       TableValue(s, i, "-soacolumn", "the name of the SOA column", &ImportSettings::soaColumn);
     }},
    {"-soa", 1, TrialTable,
     "  -soa SOA              with -soacolumn: only the XY rows of this SOA, one analysis whose\n"
     "                        output files keep their names (default: every SOA)\n",
     [](Scan& s, std::size_t i) {
       const auto soa = TryTextToReal(s.Param(i + 1), s.regional);
       // Infinity and NaN are refused, as no row could sensibly be chosen by them. A negative zero
       // compares equal to 0 and is stored as plain 0.0, so "-0" and "0" give the same SOA, also
       // when it is written out as text.
       if (soa && std::isfinite(*soa))
         s.cl.Import.soa = *soa == 0 ? 0.0 : *soa;
       else
         s.BadValue(s.tableValueErrors, "-soa", "an SOA of the SOA column (ms)", i, 1);
     }},
    {"-sheet", 1, TrialTable,
     "  -sheet NAME           the sheet of an Excel workbook to read (default: its first)\n",
     [](Scan& s, std::size_t i) {
       TableValue(s, i, "-sheet", "the name of a sheet", &ImportSettings::sheet);
     }},
    {"-decimal", 1, TrialTable,
     "  -decimal comma|period the RT column's decimal separator (default: the column decides)\n",
     [](Scan& s, std::size_t i) {
       const std::string mark = s.Param(i + 1);
       // Tested against both words first, since the conditional below would otherwise read any
       // other text as a period.
       if (mark == "comma" || mark == "period")
         s.cl.Import.decimal = mark == "comma" ? DecimalMark::Comma : DecimalMark::Period;
       else
         s.BadValue(s.tableValueErrors, "-decimal", "comma or period", i, 1);
     }},
    {"-catch", 1, TrialTable,
     "  -catch VALUE          condition value of catch trials, for the vertical test (default: "
     "none)\n",
     [](Scan& s, std::size_t i) {
       TableValue(s, i, "-catch", "the condition value of catch trials",
                  &ImportSettings::catchValue);
     }},
    {"-savedata", 1, TrialTable,
     "  -savedata FILE        also write the data lines made from the table (default: none)\n",
     [](Scan& s, std::size_t i) {
       // The final true files a missing name under tableValueErrors, with the other options that
       // matter only for a table.
       FileName(s, i, "-savedata", &CommandLineState::SaveDataGiven,
                &CommandLineState::SaveDataFileName, true);
     }},
    {"-summary", 1, TrialTable,
     "  -summary FILE         also write the import summary as CSV (default: none)\n",
     [](Scan& s, std::size_t i) {
       FileName(s, i, "-summary", &CommandLineState::SummaryGiven,
                &CommandLineState::SummaryFileName, true);
     }},
}};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and nothing is copied.
std::span<const OptionRow> OptionTable() {
  return Rows;
}

// Compares whole names with case, so neither "-Plot" nor "-plo" finds -plot, and a data value is
// taken for an option only if it is spelled exactly like one. The pointer leads into the static
// table: it must not be freed, and it can be kept.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : Rows)
    if (row.name == name) return &row;
  return nullptr;
}

// The help names have no row in the table, so FindOption does not know them; code that tells
// values from options has to ask both, as FileName and ValuesAfter do.
bool IsHelpRequest(std::string_view param) {
  return param == "--help" || param == "-h" || param == "-help";
}

const std::string& UsageText() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The language makes this first initialisation happen once, even with several threads.
  static const std::string text = [] {
    std::string usage =
        "Usage: quellon DATAFILE RESULTSFILE [options]\n"
        "       quellon --help | -h | -help     this usage\n"
        "       quellon --version               the program's version\n"
        "Options (from the third parameter on, matched exactly):\n";
    // One pass per group, so a row appears under its group's heading wherever it stands in the
    // table, and rows of one group keep their table order. Rows with an empty usage, such as
    // -pcts, add nothing.
    for (const OptionRow& row : Rows)
      if (row.group == OptionGroup::Analysis) usage += row.usage;
    usage +=
        "Trial tables (DATAFILE has a header row and one row per trial; a folder or a quoted\n"
        "pattern such as \"data/*.csv\" reads its files as one table):\n";
    for (const OptionRow& row : Rows)
      if (row.group == OptionGroup::TrialTable) usage += row.usage;
    usage +=
        "Exit codes: 0 run completed (after a failed analysis the results file is empty and the\n"
        "            last line on standard error says why),\n"
        "            1 fatal data error, 2 file or parameter error.\n";
    return usage;
  }();
  return text;
}

}  // namespace quellon
