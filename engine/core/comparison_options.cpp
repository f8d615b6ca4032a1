// The option table's rows of the comparisons of a trial table's violations: between the
// groups of a column, and between two levels of a column within each subject.
#include "core/option_rows.h"

namespace quellon {

namespace {

using R = ResolvedSettings;
using C = Choice;

// Shared by the two rows that name a CSV file, -groupcsv and -contrastcsv. The file name is stored
// under the option's own name, dash included, so `-groupcsv out.csv` leaves outputs["-groupcsv"] =
// "out.csv"; renaming a row therefore changes the key that readers of outputs have to look up.
void Output(const C& c, R& s) {
  // at() throws std::out_of_range on an empty list instead of reading past its end; ErrorOf would
  // class that as Internal, not as a Setting error.
  s.outputs[std::string(c.option->name)] = c.texts.at(0);
}

// Each row's values count has to cover the texts its apply function reads: -contrast declares 3
// and reads entries 0 to 2. The initialisers must follow the member order of OptionSpec, and
// members a row leaves out keep their defaults, as keyword does in the two CSV rows. The lambdas
// capture nothing, so all they change is the settings passed in. Usage texts are aligned by hand:
// the description starts after 24 characters, on continuation lines too.
constexpr OptionSpec Rows[] = {
    {.name = "-group",
     .keyword = "group",
     .type = OptionType::Text,
     .values = 1,
     .metavar = "COLUMN",
     .defaultValue = "none",
     .help = "compare the violation between the two groups this column names",
     .details = "compare the violation between the groups of participants that COLUMN names "
                "(the same value in all of a subject's rows): each group's analysis, then per "
                "point Welch's t of the groups' bias-corrected Bound - XY and the family-wise "
                "p of the largest |t| from `-permutations` reassignments of the labels; the "
                "same for the bias-corrected area",
     .usage = "  -group COLUMN         compare the violation between the two groups this column "
              "names\n",
     .method = OptionMethod::Compare,
     .group = OptionGroup::TrialTable,
     .needs = "the name of the group column",
     .apply = [](const C& c, R& s) { s.import.groupColumn = c.texts.at(0); }},
    {.name = "-groups",
     .keyword = "groups",
     .type = OptionType::Text,
     .values = 2,
     .metavar = "A B",
     .defaultValue = "the two there are",
     .help = "the two groups to compare when the column names more",
     .details = "the two values of the group column to compare (group A, group B) when it "
                "holds more than two",
     .usage = "  -groups A B           the two groups to compare when the column names more\n",
     .method = OptionMethod::Compare,
     .group = OptionGroup::TrialTable,
     .needs = "two values of the group column",
     .apply = [](const C& c, R& s) { s.import.groups = c.texts; }},
    {.name = "-groupcsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the group comparison as CSV",
     .details = "also write the group comparison as CSV "
                "(`row,subject,label,group,point,d,mean_a,mean_b,diff,t,df,p_t,p_fwer`)",
     .usage = "  -groupcsv FILE        also write the group comparison as CSV (default: none)\n",
     .method = OptionMethod::Compare,
     .group = OptionGroup::TrialTable,
     .output = OutputKind::GroupCsv,
     .outputName = "group comparison's CSV file",
     .outputOrder = 11,
     .needs = "a file name",
     .apply = Output},
    {.name = "-contrast",
     .keyword = "contrast",
     .type = OptionType::Text,
     .values = 3,
     .metavar = "COLUMN A B",
     .defaultValue = "none",
     .help = "compare the violation between levels A and B of a column within subjects",
     .details = "compare the violation within participants between the levels A and B of "
                "COLUMN (each level its own X, Y and XY, so its own bound): per point the "
                "paired t of each subject's bias-corrected Bound - XY at A minus at B and the "
                "family-wise p of the largest |t| from sign flips; the same for the "
                "bias-corrected area",
     .usage = "  -contrast COLUMN A B  compare the violation between levels A and B of a "
              "column within\n"
              "                        subjects\n",
     .method = OptionMethod::Compare,
     .group = OptionGroup::TrialTable,
     .needs = "a column and two of its values",
     .apply =
         [](const C& c, R& s) {
           // The texts arrive in the order of the metavar: `-contrast soa 50 100` gives the column
           // "soa" and the levels {"50", "100"}, kept as text.
           s.import.contrastColumn = c.texts.at(0);
           // The order of the levels carries meaning: the difference is taken as A minus B, so
           // swapping them turns the sign of the paired t.
           s.import.contrastLevels = {c.texts.at(1), c.texts.at(2)};
         }},
    {.name = "-contrastcsv",
     .type = OptionType::FileName,
     .values = 1,
     .metavar = "FILE",
     .defaultValue = "none",
     .help = "also write the contrast as CSV",
     .details = "also write the contrast as CSV "
                "(`row,subject,label,point,d_a,d_b,d,mean_a,mean_b,diff,t,df,p_t,p_fwer`)",
     .usage = "  -contrastcsv FILE     also write the contrast as CSV (default: none)\n",
     .method = OptionMethod::Compare,
     .group = OptionGroup::TrialTable,
     .output = OutputKind::ContrastCsv,
     .outputName = "contrast's CSV file",
     .outputOrder = 12,
     .needs = "a file name",
     .apply = Output},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run and copies
// nothing. Its length comes from the array, so a row added above is included without a count to
// update.
std::span<const OptionSpec> ComparisonOptionRows() {
  return Rows;
}

}  // namespace quellon
