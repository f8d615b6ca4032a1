// The option table's rows of the trial-table import, in the order of the usage (after the
// analysis's rows of analysis_options.cpp).
#include "core/option_rows.h"
#include "quellon/options.h"

namespace quellon {

namespace {

using R = ResolvedSettings;
using C = Choice;
// Shared by every row below, so that all of them stand in one option group and a change of group
// is made here alone.
constexpr OptionGroup Table = OptionGroup::TrialTable;

// Serves as the apply step of both -savedata and -summary. The file name is stored under the
// option's own name, so the two never overwrite each other, while a second use of the same option
// replaces its earlier file name: after `-summary a.csv`, the entry "-summary" holds "a.csv".
// c.option must point to the row that was chosen.
void Output(const C& c, R& s) {
  s.outputs[std::string(c.option->name)] = c.texts.at(0);
}

// Designated initializers must follow the order in which OptionSpec declares its members, and a
// member left out takes its default. `values` counts the arguments an option takes; where `apply`
// reads them by position with at(), the two must change together. Numbers arrive in c.numbers,
// words and names in c.texts. ImportChoices below writes the import settings back in the same
// positions, so a change to a row here needs the matching change there.
constexpr OptionSpec Rows[] = {
    {.name = "-table",
     .keyword = "subject condition rt",
     .type = OptionType::Text,
     .values = 3,
     .metavar = "S C R",
     .defaultValue = "none",
     .help = "header texts of the subject, condition and RT columns",
     .details = "the data file is a trial table; S, C and R (the packages' `subject`, "
                "`condition` and `rt`) are the header texts of its subject, condition and RT "
                "columns (see Trial tables)",
     .usage = "  -table S C R          header texts of the subject, condition and RT columns "
              "(default: none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .needs = "the subject, condition and RT column names",
     .apply =
         [](const C& c, R& s) {
           // Naming the three columns is what marks the data file as a trial table. The other rows
           // only fill in their own settings and leave this flag alone.
           s.table = true;
           s.import.subjectColumn = c.texts.at(0);
           s.import.conditionColumn = c.texts.at(1);
           s.import.rtColumn = c.texts.at(2);
         }},
    {.name = "-conditions",
     .keyword = "conditions",
     .type = OptionType::Text,
     .values = 3,
     .metavar = "X Y XY",
     .defaultValue = "X Y XY",
     .help = "condition values of X, Y and XY",
     .details = "the condition values of X, Y and XY in a trial table (default `X Y XY`)",
     .usage = "  -conditions X Y XY    condition values of X, Y and XY (default X Y XY)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .needs = "the values of X, Y and XY",
     .apply =
         [](const C& c, R& s) {
           // Index 0 is X, 1 is Y and 2 is XY; ImportChoices relies on the same order.
           // `-conditions A V AV` gives conditionValues {"A", "V", "AV"}.
           for (int k = 0; k < 3; ++k) s.import.conditionValues[k] = c.texts.at(k);
         }},
    {.name = "-keep",
     .keyword = "keep",
     .type = OptionType::Filter,
     .values = 2,
     .metavar = "COLUMN VALUE",
     .defaultValue = "all rows",
     .help = "use only rows where COLUMN is VALUE; repeatable",
     .details = "use only the table's rows where COLUMN is VALUE; repeatable, all must hold",
     .usage = "  -keep COLUMN VALUE    use only rows where COLUMN is VALUE; repeatable (default: "
              "all rows)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .repeatable = true,
     .needs = "a column and a value",
     .apply =
         [](const C& c, R& s) {
           // Appends instead of assigning because the option is repeatable: `-keep block 2 -keep
           // correct 1` leaves two filters, {block, 2} and {correct, 1}, and a row must satisfy
           // both.
           s.import.keep.push_back({c.texts.at(0), c.texts.at(1)});
         }},
    {.name = "-drop",
     .keyword = "drop",
     .type = OptionType::Filter,
     .values = 2,
     .metavar = "COLUMN VALUE",
     .defaultValue = "none",
     .help = "leave out rows where COLUMN is VALUE; repeatable",
     .details = "leave out the table's rows where COLUMN is VALUE; repeatable",
     .usage = "  -drop COLUMN VALUE    leave out rows where COLUMN is VALUE; repeatable (default: "
              "none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .repeatable = true,
     .needs = "a column and a value",
     .apply =
         [](const C& c, R& s) {
           // Each use adds one more filter to a list kept apart from that of -keep, so the two
           // options can be mixed in any order on the command line without disturbing each other.
           s.import.drop.push_back({c.texts.at(0), c.texts.at(1)});
         }},
    {.name = "-rtrange",
     .keyword = "rt_range",
     .type = OptionType::Range,
     .values = 2,
     .metavar = "MIN MAX",
     .defaultValue = "all",
     .help = "use only RTs from MIN to MAX ms",
     .details = "use only the table's RTs from MIN to MAX ms",
     .usage = "  -rtrange MIN MAX      use only RTs from MIN to MAX ms (default: all)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .needs = "two numbers (MIN MAX)",
     .needsOrdered = "two numbers (MIN MAX) with MIN <= MAX",
     .apply =
         [](const C& c, R& s) {
           // A flag is needed because no pair of bounds can stand for "not given": even 0 and 0
           // could be a real range. ImportChoices looks at this flag, not at the bounds.
           s.import.rangeGiven = true;
           // The bounds are stored as they come. That MIN is not above MAX is a condition on the
           // option's values, worded in needsOrdered, and is not tested again here.
           s.import.rtMin = c.numbers.at(0);
           s.import.rtMax = c.numbers.at(1);
         }},
    {.name = "-rtunit",
     .keyword = "rt_unit",
     .type = OptionType::Choice,
     .values = 1,
     .metavar = "s|ms|0.1ms",
     .choices = "ms|s|0.1ms",
     .defaultValue = "ms",
     .help = "unit of the RT column",
     .details = "the unit of the table's RT column (default ms); seconds and tenths of a "
                "millisecond are converted exactly. Without it, RTs whose median is below 10 "
                "give a warning that they look like seconds",
     .usage = "  -rtunit s|ms|0.1ms    unit of the RT column (default ms)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .needs = "s, ms or 0.1ms",
     .apply =
         [](const C& c, R& s) {
           // The result is dereferenced without a test, which relies on the text being one of the
           // row's `choices`. A unit added to that list must therefore be known to RtUnitNamed as
           // well.
           s.import.rtUnit = *RtUnitNamed(c.texts.at(0));
           // Tells an explicit `-rtunit ms` from the default, which leaves the same unit in
           // rtUnit. The difference matters because the warning about RTs that look like seconds
           // is meant for runs without the option.
           s.rtUnitGiven = true;
         }},
    {.name = "-skiprows",
     .keyword = "skip_rows",
     .type = OptionType::Whole,
     .values = 1,
     .metavar = "N",
     .low = 0,
     .high = 2147483647,
     .defaultValue = "the first line that holds the columns named",
     .help = "lines before the header row",
     .details = "N lines stand before the table's header row (E-DataAid writes the file's path "
                "first). Without it, the header row is the first line that holds every column "
                "named, and lines before it are passed over with a note",
     .usage = "  -skiprows N           lines before the header row (default: the first line that "
              "holds\n"
              "                        the columns named)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "a number of lines",
     .apply = [](const C& c, R& s) { s.import.skipRows = static_cast<int>(c.numbers.at(0)); }},
    {.name = "-columns",
     .keyword = "columns",
     .type = OptionType::Names,
     .values = 1,
     .metavar = "\"N1,N2,...\"",
     .defaultValue = "its header row",
     .help = "names of the columns of a table without a header row",
     .details = "the names of the columns of a table without a header row, whose first line is "
                "data (default: its header row)",
     .usage = "  -columns \"N1,N2,...\"  names of the columns of a table without a header row "
              "(default:\n"
              "                        its header row)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "the column names separated by commas (\"subject,condition,rt\")",
     .apply = [](const C& c, R& s) { s.import.columns = c.texts; }},
    {.name = "-soacolumn",
     .keyword = "soa_column",
     .type = OptionType::Text,
     .values = 1,
     .metavar = "COLUMN",
     .defaultValue = "none",
     .help = "the SOA (ms, Y after X) of each XY row: one analysis per SOA, its output files "
             "named -soa<SOA>",
     .details = "the table's column holding each XY row's SOA (ms, the onset of Y minus that of "
                "X): one analysis per SOA v, with `-soas 0 v` for an SOA of 0 or more and "
                "`-soas |v| 0` below 0, each output file named with `-soa<SOA>` before its "
                "extension. At most 20 SOAs, each within 30000 ms either way; every SOA's table "
                "is checked before any file is written (default: none)",
     .usage = "  -soacolumn COLUMN     the SOA (ms, Y after X) of each XY row: one analysis per "
              "SOA,\n"
              "                        its output files named -soa<SOA> (default: none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "the name of the SOA column",
     .apply = [](const C& c, R& s) { s.import.soaColumn = c.texts.at(0); }},
    {.name = "-soa",
     .keyword = "soa_value",
     .type = OptionType::Number,
     .values = 1,
     .metavar = "SOA",
     .defaultValue = "every SOA",
     .help = "with -soacolumn: only the XY rows of this SOA, one analysis whose output files "
             "keep their names",
     .details = "with `-soacolumn`: only the XY rows of this SOA, one analysis whose output "
                "files keep their names (default: every SOA)",
     .usage = "  -soa SOA              with -soacolumn: only the XY rows of this SOA, one "
              "analysis whose\n"
              "                        output files keep their names (default: every SOA)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "an SOA of the SOA column (ms)",
     .apply =
         [](const C& c, R& s) {
           const double soa = c.numbers.at(0);
           // Minus zero compares equal to 0 but keeps its sign, which could show when the number
           // is turned into text, so both zeros are stored as 0.0. Other values, such as -50, pass
           // unchanged. The assignment also makes the setting present, so an SOA of 0 differs from
           // no SOA at all.
           s.import.soa = soa == 0 ? 0.0 : soa;  // -0 is the SOA 0
         }},
    {.name = "-sheet",
     .keyword = "sheet",
     .type = OptionType::Text,
     .values = 1,
     .metavar = "NAME",
     .defaultValue = "its first",
     .help = "the sheet of an Excel workbook to read",
     .details = "the sheet of an Excel workbook to read (default: its first sheet)",
     .usage = "  -sheet NAME           the sheet of an Excel workbook to read (default: its "
              "first)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "the name of a sheet",
     .apply = [](const C& c, R& s) { s.import.sheet = c.texts.at(0); }},
    {.name = "-decimal",
     .keyword = "decimal",
     .type = OptionType::Choice,
     .values = 1,
     .metavar = "comma|period",
     .choices = "comma|period",
     .defaultValue = "the column decides",
     .help = "the RT column's decimal separator",
     .details = "how the RT column's commas are read. Without it the column decides: decimal "
                "commas (356,3) make periods thousands separators, commas that can only group "
                "thousands (1,364.5) make the period the decimal separator, and a column whose "
                "only commas could be either (1,364) stops with a message naming the row",
     .usage = "  -decimal comma|period the RT column's decimal separator (default: the column "
              "decides)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .readerOnly = true,
     .needs = "comma or period",
     .apply =
         [](const C& c, R& s) {
           // Only "comma" is compared; whatever else arrives counts as a period, so this relies on
           // the row's `choices` admitting just the two words. A third choice would need its own
           // branch.
           s.import.decimal = c.texts.at(0) == "comma" ? DecimalMark::Comma : DecimalMark::Period;
         }},
    {.name = "-catch",
     .keyword = "catch",
     .type = OptionType::Text,
     .values = 1,
     .metavar = "VALUE",
     .defaultValue = "none",
     .help = "condition value of catch trials, for the vertical test",
     .details = "the condition value of catch trials (no target) in a trial table: a catch row "
                "with an RT is a fast guess, one with an omission value no response; the "
                "vertical test's kill-the-twin correction uses them",
     .usage = "  -catch VALUE          condition value of catch trials, for the vertical test "
              "(default: none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .needs = "the condition value of catch trials",
     .apply = [](const C& c, R& s) { s.import.catchValue = c.texts.at(0); }},
    {.name = "-savedata",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the data lines made from the table",
     .details = "also write the data lines made from the table",
     .usage = "  -savedata FILE        also write the data lines made from the table (default: "
              "none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .output = OutputKind::SavedData,
     .outputName = "saved data file",
     .outputOrder = 4,
     .needs = "a file name",
     .apply = Output},
    {.name = "-summary",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the import summary as CSV",
     .details = "also write the table's import summary as CSV",
     .usage = "  -summary FILE         also write the import summary as CSV (default: none)\n",
     .method = OptionMethod::Import,
     .group = Table,
     .output = OutputKind::ImportSummary,
     .outputName = "summary file",
     .outputOrder = 5,
     .needs = "a file name",
     .apply = Output},
};

}  // namespace

// The span points into the constant array, which lasts as long as the program, so callers may keep
// it. Its length comes from the array itself: a new row needs no count changed.
std::span<const OptionSpec> TrialTableOptionRows() {
  return Rows;
}

// Does the reverse of the rows' apply steps: rebuilds from finished settings the options that
// would give them. Each Add takes the option's name, then its numbers, then its texts, in the
// order the option expects its arguments. Settings that still mean "not given" are left out, each
// by its own test. The output files do not appear, since Output stores them in ResolvedSettings
// and not in the ImportSettings passed here.
Choices ImportChoices(const ImportSettings& s) {
  Choices c;
  // Added without a test, as are -conditions and -rtunit, so the result names the columns,
  // condition values and unit in force even where they equal the defaults.
  c.Add("-table", {}, {s.subjectColumn, s.conditionColumn, s.rtColumn});
  c.Add("-conditions", {}, {s.conditionValues[0], s.conditionValues[1], s.conditionValues[2]});
  // One choice per filter, in the order stored, to match a row that takes a single column and
  // value at a time. Two filters give two -keep entries, not one entry with four texts.
  for (const RowFilter& f : s.keep) c.Add("-keep", {}, {f.column, f.value});
  for (const RowFilter& f : s.drop) c.Add("-drop", {}, {f.column, f.value});
  // Depends on the flag, so a range that happens to equal the bounds' initial values is still
  // written once the user has given it.
  if (s.rangeGiven) c.Add("-rtrange", {s.rtMin, s.rtMax});
  // The unit is written by name, the form the -rtunit row takes. Whether the user gave it cannot
  // be asked here, as that flag belongs to ResolvedSettings.
  c.Add("-rtunit", {}, {RtUnitName(s.rtUnit)});
  // Zero is a real choice, a header row on the very first line, so a negative count is what means
  // "not given". The int fits a double exactly, and the row's apply casts it back.
  if (s.skipRows >= 0) c.Add("-skiprows", {static_cast<double>(s.skipRows)});
  // The names go in as separate texts, one per column, the form in which the row's apply takes
  // c.texts whole. An empty list means that the table has its own header row.
  if (!s.columns.empty()) c.Add("-columns", {}, s.columns);
  if (!s.soaColumn.empty()) c.Add("-soacolumn", {}, {s.soaColumn});
  // Tests whether a value is present, not what it is: a stored 0.0 still yields `-soa 0`.
  if (s.soa) c.Add("-soa", {*s.soa});
  if (!s.sheet.empty()) c.Add("-sheet", {}, {s.sheet});
  // Guess means that the column itself decides, which is the absence of the option, so nothing is
  // written for it. The words used otherwise must be those the -decimal row accepts.
  if (s.decimal != DecimalMark::Guess)
    c.Add("-decimal", {}, {s.decimal == DecimalMark::Comma ? "comma" : "period"});
  if (!s.catchValue.empty()) c.Add("-catch", {}, {s.catchValue});
  if (!s.groupColumn.empty()) c.Add("-group", {}, {s.groupColumn});
  // Written only for exactly two groups, so an empty list, or one of any other length, adds no
  // option.
  if (s.groups.size() == 2) c.Add("-groups", {}, s.groups);
  // The column alone decides whether a contrast is written. Both levels then go along untested,
  // after the column and in stored order, so they must be set whenever the column is.
  if (!s.contrastColumn.empty())
    c.Add("-contrast", {}, {s.contrastColumn, s.contrastLevels[0], s.contrastLevels[1]});
  return c;
}

}  // namespace quellon
