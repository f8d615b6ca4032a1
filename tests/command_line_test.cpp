/*
 * Feeds parameter lists to ScanCommandLine and compares the state it leaves behind (file names,
 * choices, resolved settings, notices and option errors) with tables of expected results. Most
 * tests go through ScanParams, which also counts the calls of the message callback, so a case can
 * tell that channel from the lists kept in CommandLineState. PermutationOf resolves a scan's
 * choices once more to expose values that the scan's own settings leave unset. The last tests
 * check the option table itself and that choices built by hand resolve to the same settings as
 * scanned ones. One test needs real files and makes a temporary folder for them; the others work
 * on strings alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fake_host.h"
#include "quellon/message_text.h"

namespace quellon {
namespace {

// The outcome of one scan: the state that ScanCommandLine filled in, and how often it called the
// message callback.
struct Scan {
  CommandLineState cl;
  int messages = 0;
};

// Runs one scan and returns its state on the heap, still owned by the caller after the callback is
// gone. The callback checks the wording of each message itself, so the tests need only compare the
// count. Without a regional argument the scan uses a default Regional.
std::unique_ptr<Scan> ScanParams(const std::vector<std::string>& params, Regional regional = {}) {
  auto scan = std::make_unique<Scan>();
  ScanCommandLine(params, regional, scan->cl, [&](std::string_view text) {
    EXPECT_EQ(text, "Illegal command line parameters!");
    ++scan->messages;
  });
  return scan;
}

// The permutation test's count (its default without -permutations), range and seed the
// options give: as the calibrated test takes them.
PermutationSettings PermutationOf(const CommandLineState& cl) {
  // Works on a copy, because adding -calibrated to the scan's own choices would change the state
  // that the calling test goes on to check.
  Choices choices = cl.Options;
  choices.Add("-calibrated");
  // The dereference relies on the -calibrated added just above, which makes the resolved settings
  // hold a calibrated part. The result is copied by value, so it does not depend on how long the
  // resolved settings live.
  const CalibratedSettings c = *ResolveSettings(choices).analysis.calibrated;
  return PermutationSettings{c.resamples, c.low, c.high, c.seed};
}

// Covers the basic rules: the first two parameters are file names whatever they look like, and
// batch mode needs both. A lone "?" gives a message without batch mode, while an empty list gives
// neither.
TEST(CommandLineScan, OptionRules) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    bool batch;
    int messages;
    double soaX, soaY;
    bool showWarnings;
    bool pctsGiven;
    // Compared only when pctsGiven is true; the other rows leave it empty.
    std::string pctsText;
  };
  // A value that cannot be read costs one message and leaves its setting alone. With "-soas 1 2
  // -soas 3 x", X becomes 3, Y keeps the 2 from the first pair, and one message is counted. With
  // "-soas -skipwarnings 5", the option word fails as X, 5 still becomes Y, and the word also
  // takes effect as an option, so warnings are off. A missing second value counts like a bad one:
  // "-soas 15" sets X and gives one message.
  const std::vector<Case> cases = {
      {"no parameters", {}, false, 0, 0, 0, true, false, ""},
      {"one parameter", {"?"}, false, 1, 0, 0, true, false, ""},
      {"two files", {"data.txt", "results.txt"}, true, 0, 0, 0, true, false, ""},
      {"all options",
       {"d", "r", "-pcts", "20", "-soas", "0", "20", "-skipwarnings"},
       true,
       0,
       0,
       20,
       false,
       true,
       "20"},
      {"later percentile option wins",
       {"d", "r", "-percentiles", "5", "-npcts", "8"},
       true,
       0,
       0,
       0,
       true,
       true,
       "8"},
      {"capitals match nothing",
       {"d", "r", "-SOAS", "0", "20", "-PCTS", "5"},
       true,
       0,
       0,
       0,
       true,
       false,
       ""},
      {"joined value matches nothing",
       {"d", "r", "-pcts20", "-skipwarnings=1"},
       true,
       0,
       0,
       0,
       true,
       false,
       ""},
      {"one SOA value", {"d", "r", "-soas", "15"}, true, 1, 15, 0, true, false, ""},
      {"two bad SOA values", {"d", "r", "-soas", "x", "y"}, true, 2, 0, 0, true, false, ""},
      {"negative SOA passed over as a value",
       {"d", "r", "-soas", "-20", "0"},
       true,
       0,
       -20,
       0,
       true,
       false,
       ""},
      {"percentile option last", {"d", "r", "-pcts"}, true, 0, 0, 0, true, true, ""},
      {"options in file positions",
       {"-pcts", "20", "data.txt", "results.txt"},
       true,
       0,
       0,
       0,
       true,
       false,
       ""},
      {"a value that is an option",
       {"d", "r", "-soas", "-skipwarnings", "5"},
       true,
       1,
       0,
       5,
       false,
       false,
       ""},
      {"SOAs given twice",
       {"d", "r", "-soas", "1", "2", "-soas", "3", "x"},
       true,
       1,
       3,
       2,
       true,
       false,
       ""},
      {"huge SOAs", {"d", "r", "-soas", "1e9", "-1e12"}, true, 0, 1e9, -1e12, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scan = ScanParams(c.params);
    EXPECT_EQ(scan->cl.CommandLineMode, c.batch);
    EXPECT_EQ(scan->messages, c.messages);
    // Both flags must agree with the callback: they are set exactly when at least one message was
    // given, however many there were.
    EXPECT_EQ(scan->cl.ParamError, c.messages > 0);
    EXPECT_EQ(scan->cl.ShowCmdHelpPending, c.messages > 0);
    EXPECT_EQ(scan->cl.Settings.analysis.soaX, c.soaX);
    EXPECT_EQ(scan->cl.Settings.analysis.soaY, c.soaY);
    EXPECT_EQ(scan->cl.Settings.showWarnings, c.showWarnings);
    // Looked up by the full name although the cases also write -pcts and -npcts: the aliases are
    // kept as a choice of the same option.
    EXPECT_EQ(scan->cl.Options.Has("-percentiles"), c.pctsGiven);
    if (c.pctsGiven) {
      // An option given as the last word still has one text, the empty string, which is why at(0)
      // is expected to succeed for the "percentile option last" case.
      EXPECT_EQ(scan->cl.Options.Find("-percentiles")->texts.at(0), c.pctsText);
    }
    // Only batch cases have two parameters to compare with; indexing params in the shorter ones
    // would read past the end. For "options in file positions" this also proves that "-pcts" and
    // "20" were taken as the file names.
    if (c.batch) {
      EXPECT_EQ(scan->cl.InputFileName, c.params[0]);
      EXPECT_EQ(scan->cl.OutputFileName, c.params[1]);
    }
  }
}

// A plan's report repeats its command from the choices: the words of every choice read back
// as the same choice, for every kind of value the table has.
TEST(CommandLineScan, ChoicesGiveBackTheirWords) {
  // The values are picked to be hard to repeat exactly: a negative SOA, a title with a space that
  // must stay one word, a list with commas, a column list next to separate column names, and the
  // seed 18446744073709551615, which is 2^64 - 1 and has no exact double.
  const std::vector<std::string> given = {"d.txt",      "r.txt",
                                          "-pcts",      "7",
                                          "-soas",      "-2.5",
                                          "3",          "-permutations",
                                          "500",        "-permrange",
                                          "0.1",        "0.9",
                                          "-seed",      "18446744073709551615",
                                          "-vertical",  "-vpoints",
                                          "0.1",        "0.3",
                                          "0.1",        "-design",
                                          "and",        "-capacity",
                                          "-plotsize",  "16x10cm",
                                          "-plottitle", "two words",
                                          "-plan",      "10,20",
                                          "30",         "-effect",
                                          "pilot",      "-studies",
                                          "50",         "-plancsv",
                                          "p.csv",      "-table",
                                          "s",          "c",
                                          "rt",         "-columns",
                                          "s,c,rt",     "-keep",
                                          "block",      "main",
                                          "-rtrange",   "100",
                                          "2000"};
  CommandLineState cl;
  ScanCommandLine(given, Regional{}, cl, [](std::string_view) {});
  // The streamed front() is evaluated only when the assertion fails, that is, when the list has an
  // element. Stopping here matters, since a rejected option would weaken the comparison that
  // follows.
  ASSERT_TRUE(cl.OptionValueErrors.empty()) << cl.OptionValueErrors.front();
  // The file names are put in by hand because the choices hold options only. Without them the next
  // scan would take the first two option words as its files.
  std::vector<std::string> words = {"d.txt", "r.txt"};
  for (const Choice& c : cl.Options.List())
    for (std::string& w : ChoiceWords(c)) words.push_back(std::move(w));
  CommandLineState again;
  ScanCommandLine(words, Regional{}, again, [](std::string_view) {});
  ASSERT_TRUE(again.OptionValueErrors.empty());
  // Must stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(again.Options.List().size(), cl.Options.List().size());
  for (std::size_t k = 0; k < cl.Options.List().size(); ++k) {
    const Choice& a = cl.Options.List()[k];
    const Choice& b = again.Options.List()[k];
    SCOPED_TRACE(std::string(a.option->name));
    // Compares addresses: both choices must point at the same row of the option table, not merely
    // at rows that look alike.
    EXPECT_EQ(a.option, b.option);
    EXPECT_EQ(a.texts, b.texts);
    // The seed is checked apart from the numbers, since a double would round large 64-bit seeds
    // and hide a lost digit.
    EXPECT_EQ(a.seed, b.seed);
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    // NaN never equals itself, so an element that is NaN in the first scan is skipped instead of
    // failing the comparison.
    for (std::size_t i = 0; i < a.numbers.size(); ++i)
      if (!std::isnan(a.numbers[i])) {
        EXPECT_EQ(a.numbers[i], b.numbers[i]);
      }
  }
  // Equal choices would not show that the words were understood, so the plan's resolved settings
  // are checked against the words given: "10,20" must become two subject counts.
  EXPECT_EQ(again.Settings.plan->subjects, (std::vector<int>{10, 20}));
  EXPECT_EQ(again.Settings.plan->effect, PlanEffect::Pilot);
}

// With a comma as the decimal separator, "2,5" is read as 2.5, while "1.5" is refused: Y stays 0
// and one message is counted.
TEST(CommandLineScan, SOAsUseTheRegionalSeparator) {
  auto comma = ScanParams({"d", "r", "-soas", "2,5", "1.5"}, Regional{",", "."});
  EXPECT_EQ(comma->cl.Settings.analysis.soaX, 2.5);
  EXPECT_EQ(comma->cl.Settings.analysis.soaY, 0.0);
  EXPECT_EQ(comma->messages, 1);
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

TEST(CommandLineScan, PlotOption) {
  auto plot = ScanParams({"d", "r", "-plot", "fig.svg", "-pcts", "5"});
  EXPECT_TRUE(plot->cl.Settings.Writes("-plot"));
  EXPECT_EQ(plot->cl.Settings.OutputFile("-plot"), "fig.svg");
  // The temporary returned by ScanParams lives until the end of the full expression, so using its
  // settings here is valid. Keeping a reference to them past this statement would not be.
  EXPECT_FALSE(ScanParams({"d", "r", "-plot"})->cl.Settings.Writes("-plot"))
      << "a missing name is no figure";
  EXPECT_FALSE(ScanParams({"d", "r", "-PLOT", "x"})->cl.Settings.Writes("-plot"));
  EXPECT_FALSE(ScanParams({"-plot", "x"})->cl.Settings.Writes("-plot"))
      << "file positions are never options";
}

// Lines for standard error: what the scan did not understand, and file options without a
// file name; the rest of the command line still takes effect.
TEST(CommandLineScan, Notices) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    // Compared as a whole list, so the order and the number of notices matter as well as their
    // text.
    std::vector<std::string> notices;
  };
  // An unknown word does not take the word after it along: in "-pct 20" both get a notice of their
  // own. Known options use up their values first, so "-soas 1 2 3" leaves only the 3 over. In the
  // shown text, control bytes become \x and two hex digits (byte 10 turns into \x0A), and a text
  // of 100 letters is cut to 40 followed by three dots.
  const std::vector<Case> cases = {
      {"known options and values", {"d", "r", "-soas", "-20", "0", "-pcts", "5", "-seed", "3"}, {}},
      {"misspelt options and their stray values",
       {"d", "r", "-pct", "20", "--pcts", "20", "-pcts=20"},
       {"Unknown option \"-pct\" ignored.", "Unknown option \"20\" ignored.",
        "Unknown option \"--pcts\" ignored.", "Unknown option \"20\" ignored.",
        "Unknown option \"-pcts=20\" ignored."}},
      {"value after a one-value option", {"d", "r", "-soas", "15"}, {}},
      {"one value too many", {"d", "r", "-soas", "1", "2", "3"}, {"Unknown option \"3\" ignored."}},
      {"file names are never options", {"-x", "-y"}, {}},
      {"escape sequences and long texts are shown safely",
       {"d", "r", "\x1b[2J\n", std::string(100, 'a')},
       {"Unknown option \"\\x1B[2J\\x0A\" ignored.",
        "Unknown option \"" + std::string(40, 'a') + "...\" ignored."}},
  };
  for (const Case& c : cases) {
    auto scan = ScanParams(c.params);
    EXPECT_EQ(scan->cl.Notices, c.notices) << c.name;
  }
  // The word after -csv is itself an option, so it is not used as the file name and keeps its own
  // meaning: no table is written, and the percentiles are still set to 20.
  auto csv = ScanParams({"d", "r", "-csv", "-pcts", "20"});
  EXPECT_FALSE(csv->cl.Settings.Writes("-csv"));
  EXPECT_EQ(csv->cl.Options.Find("-percentiles")->texts.at(0), "20")
      << "the option after a nameless -csv still counts";
}

TEST(CommandLineScan, HelpAndVersionRequests) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    // The request comes back in one spelling: -h and -help both give "--help", so a caller needs
    // to compare with that form only.
    std::optional<std::string_view> request;
  };
  // Position decides: "-h" alone is a request, but as the second of two parameters it names the
  // results file. After the two files it counts as an option again.
  const std::vector<Case> cases = {
      {"--help", {"--help"}, "--help"},
      {"-h", {"-h"}, "--help"},
      {"-help after the files", {"d", "r", "-help"}, "--help"},
      {"--version", {"--version"}, "--version"},
      {"the results file may be named -h", {"d", "-h"}, std::nullopt},
      {"question mark", {"?"}, std::nullopt},
      {"no parameters", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(InformationRequest(c.params), c.request) << c.name;
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

TEST(CommandLineScan, PermutationAndCsvOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    int errors;  // option errors that stop the run
    // Whether the settings hold a permutation test at all. Giving only a seed or a range does not
    // switch the test on, as the "seed of 0" case shows.
    bool given;
    int permutations;
    double low, high;
    std::uint64_t seed;
  };
  // A refused value leaves what was there before: "-permutations 20 -permutations x" counts one
  // error and keeps 20, while a lone bad value leaves the default 10000. The seed 12345678901234
  // does not fit in 32 bits, so a narrowing on the way would show up. A seed of 0 is valid and
  // must not be taken for "not given".
  const std::vector<Case> cases = {
      {"defaults", {"d", "r"}, 0, false, 10000, 0, 1, 1},
      {"all given",
       {"d", "r", "-permutations", "500", "-permrange", "0.2", "0.8", "-seed", "12345678901234"},
       0,
       true,
       500,
       0.2,
       0.8,
       12345678901234ULL},
      {"zero permutations", {"d", "r", "-permutations", "0"}, 1, false, 10000, 0, 1, 1},
      {"permutations not an integer", {"d", "r", "-permutations", "1e3"}, 1, false, 10000, 0, 1, 1},
      {"a bad count keeps the earlier one",
       {"d", "r", "-permutations", "20", "-permutations", "x"},
       1,
       true,
       20,
       0,
       1,
       1},
      {"one bad range value", {"d", "r", "-permrange", "a", "0.5"}, 1, false, 10000, 0, 1, 1},
      {"range missing", {"d", "r", "-permrange"}, 1, false, 10000, 0, 1, 1},
      {"negative seed", {"d", "r", "-seed", "-1"}, 1, false, 10000, 0, 1, 1},
      {"seed of 0", {"d", "r", "-seed", "0"}, 0, false, 10000, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scan = ScanParams(c.params);
    // Bad values of these options are collected in OptionValueErrors and do not reach the message
    // callback, unlike bad SOA values.
    EXPECT_EQ(scan->messages, 0);
    EXPECT_EQ(scan->cl.OptionValueErrors.size(), static_cast<size_t>(c.errors));
    EXPECT_EQ(scan->cl.Settings.analysis.permutation.has_value(), c.given);
    // PermutationOf is used because the permutation settings are empty in most of these cases;
    // going through it shows the defaults too.
    EXPECT_EQ(PermutationOf(scan->cl).permutations, c.permutations);
    EXPECT_EQ(PermutationOf(scan->cl).low, c.low);
    EXPECT_EQ(PermutationOf(scan->cl).high, c.high);
    EXPECT_EQ(PermutationOf(scan->cl).seed, c.seed);
  }
  auto csv = ScanParams({"d", "r", "-csv", "table.csv"});
  EXPECT_TRUE(csv->cl.Settings.Writes("-csv"));
  EXPECT_EQ(csv->cl.Settings.OutputFile("-csv"), "table.csv");
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// A file name in the results file's place or after it: the run must stop before anything
// is read or written, with one message and no notices about the parameters after it.
TEST(CommandLineScan, MisplacedFileNamesStopTheRun) {
  // The process id in the folder name keeps test processes running at the same time from deleting
  // each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quellon-scan-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string a = (folder / "a.csv").string(), b = (folder / "b.csv").string(),
                    c = (folder / "c.csv").string(), results = (folder / "results.txt").string();
  // These three must exist on disk before the scan, while the fresh file is named but never
  // created, so the cases cover both kinds of name. Each stream is a temporary, so its file is
  // written and closed before the next one is opened.
  for (const std::string& name : {a, b, c}) std::ofstream(name) << "subject,condition,rt\n";
  const std::string fresh = (folder / "fresh.txt").string();
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::string error;  // the first option error; "" for none
  };
  // The message names up to three files and counts the rest, so a, b, c and the fresh file end in
  // "and 1 more". With a, b and the fresh file, all three are named even though the last does not
  // exist. An existing second file is no error by itself: a and b followed by "-SOAS 0 20" pass,
  // since the words after them name no files.
  const std::vector<Case> cases = {
      {"forgotten results file",
       {"study.txt", "-pcts", "20"},
       "The results file is missing: the second parameter, \"-pcts\", is an option. Nothing "
       "was written: give the data file, then the results file, then the options."},
      {"a pattern of three files",
       {a, b, c, fresh, "-table", "s", "c", "r"},
       "Several data files were given (a pattern such as data/*.csv?): " + Quoted(a) + ", " +
           Quoted(b) + ", " + Quoted(c) +
           " and 1 more. None of them was read or written: give one data file, then the "
           "results file, then the options."},
      {"a pattern of two files, the results file new",
       {a, b, fresh, "-pcts", "5"},
       "Several data files were given (a pattern such as data/*.csv?): " + Quoted(a) + ", " +
           Quoted(b) + ", " + Quoted(fresh) +
           ". None of them was read or written: give one data file, then the results file, "
           "then the options."},
      {"a stray word that is no file", {"d.txt", fresh, "-pcts", "5", "oops"}, ""},
      {"stray numbers of a misspelt option", {a, b, "-SOAS", "0", "20"}, ""},
      {"the results file may be named like an option's value", {"d", "20", "-pcts", "5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scan = ScanParams(c.params);
    if (c.error.empty()) {
      EXPECT_TRUE(scan->cl.OptionValueErrors.empty());
    } else {
      // Stops the test on an empty list, because front() on it would be undefined.
      ASSERT_FALSE(scan->cl.OptionValueErrors.empty());
      EXPECT_EQ(scan->cl.OptionValueErrors.front(), c.error);
      // The words after the misplaced name would otherwise each bring a notice that only distracts
      // from the one error.
      EXPECT_TRUE(scan->cl.Notices.empty());
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// Every option the program added stops the run on a bad or missing value, with a message
// that names the option and what was given; nothing is read or written.
TEST(CommandLineScan, BadOptionValuesStopTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::string error;
  };
  // A complete set of column options on which the cases build, so that the only error comes from
  // the words they add.
  const std::vector<std::string> table = {"d.csv", "r.txt", "-table", "s", "c", "rt"};
  // Copies the base list before appending, so the cases do not affect one another.
  auto withTable = [&](std::vector<std::string> more) {
    std::vector<std::string> params = table;
    params.insert(params.end(), more.begin(), more.end());
    return params;
  };
  // The messages quote the values as taken from the command line, even when one is an option:
  // "-drop block -pcts" quotes both words. The value " 1" is compared without its blank, so
  // "-conditions 1 0 ' 1'" gives X and XY the same value. "-catch Y" collides without -conditions,
  // because Y is then the value of condition Y. The points from 0.05 to 0.3 by 1e-9 would number
  // about 250 million, far over the limit of 1000.
  const std::vector<Case> cases = {
      {"SOAs given twice", withTable({"-soacolumn", "soa", "-soas", "0", "33"}),
       "Options -soas and -soacolumn cannot be combined: the SOA column gives each analysis its "
       "SOAs (-soas 0 v for an SOA v of 0 or more, -soas |v| 0 below 0)."},
      {"column names with an empty one", withTable({"-columns", "s,,rt"}),
       "Option -columns needs the column names separated by commas (\"subject,condition,rt\"), "
       "not \"s,,rt\"."},
      {"negative permutation count",
       {"d", "r", "-permutations", "-1"},
       "Option -permutations needs a whole number from 1 to 1000000000, not \"-1\"."},
      {"zero permutations",
       {"d", "r", "-permutations", "0"},
       "Option -permutations needs a whole number from 1 to 1000000000, not \"0\"."},
      {"a permutation count beyond the limit",
       {"d", "r", "-permutations", "1e12"},
       "Option -permutations needs a whole number from 1 to 1000000000, not \"1e12\"."},
      {"permutation count missing",
       {"d", "r", "-permutations"},
       "Option -permutations needs a whole number from 1 to 1000000000, not \"\"."},
      {"seed not a number",
       {"d", "r", "-seed", "abc"},
       "Option -seed needs a whole number from 0 to 18446744073709551615, not \"abc\"."},
      {"negative seed",
       {"d", "r", "-seed", "-5"},
       "Option -seed needs a whole number from 0 to 18446744073709551615, not \"-5\"."},
      {"reversed permutation range",
       {"d", "r", "-permrange", "0.9", "0.1"},
       "Option -permrange needs two numbers LO HI with LO <= HI (the percentile points to "
       "test, between 0 and 1), not \"0.9 0.1\"."},
      {"too many vertical points",
       {"d", "r", "-vertical", "-vpoints", "0.05", "0.3", "1e-9"},
       "Option -vpoints gives more than 1000 points from LO to HI by STEP; a larger STEP, not "
       "\"0.05 0.3 1e-9\"."},
      {"csv without a name", {"d", "r", "-csv"}, "Option -csv needs a file name."},
      {"csv followed by an option",
       {"d", "r", "-csv", "-pcts", "20"},
       "Option -csv needs a file name, not \"-pcts\"."},
      {"plot followed by an option",
       {"d", "r", "-plot", "-csv", "t.csv"},
       "Option -plot needs a file name, not \"-csv\"."},
      {"table without its column names",
       {"d", "r", "-table", "s", "c"},
       "Option -table needs the subject, condition and RT column names, not \"s c\"."},
      {"keep without its value", withTable({"-keep", "correct"}),
       "Option -keep needs a column and a value, not \"correct\"."},
      {"drop followed by an option", withTable({"-drop", "block", "-pcts", "5"}),
       "Option -drop needs a column and a value, not \"block -pcts\"."},
      {"summary without a name", withTable({"-summary"}), "Option -summary needs a file name."},
      {"a condition value given twice", withTable({"-conditions", "1", "0", " 1"}),
       "The condition value \"1\" stands for both X and XY: each condition needs a value of its "
       "own."},
      {"the catch trials' value is a condition's", withTable({"-catch", "Y"}),
       "The condition value \"Y\" stands for both Y and the catch trials: each condition needs "
       "a value of its own."},
      {"savedata followed by an option", withTable({"-savedata", "-pcts", "5"}),
       "Option -savedata needs a file name, not \"-pcts\"."},
      {"rtunit without a value", withTable({"-rtunit"}),
       "Option -rtunit needs s, ms or 0.1ms, not \"\"."},
      {"catch without a value", withTable({"-catch"}),
       "Option -catch needs the condition value of catch trials."},
      {"conditions short of values", withTable({"-conditions", "X", "Y"}),
       "Option -conditions needs the values of X, Y and XY, not \"X Y\"."},
      {"reversed RT range", withTable({"-rtrange", "500", "100"}),
       "Option -rtrange needs two numbers (MIN MAX) with MIN <= MAX, not \"500 100\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scan = ScanParams(c.params);
    ASSERT_FALSE(scan->cl.OptionValueErrors.empty());
    // Only the first error is compared, so a case stays valid if its bad value leads to further
    // errors.
    EXPECT_EQ(scan->cl.OptionValueErrors.front(), c.error);
    EXPECT_EQ(scan->messages, 0);
  }
  // Good values pass: the largest count, the widest range, a point list at the limit.
  auto good =
      ScanParams({"d", "r", "-permutations", "1000000000", "-permrange", "0", "1", "-vertical",
                  "-vpoints", "0.001", "0.999", "0.001", "-rtrange", "100", "100"});
  // The bounds themselves are allowed: LO 0 with HI 1, and a range whose MIN equals its MAX. From
  // 0.001 to 0.999 by 0.001 there are 999 points, within the 1000 allowed.
  EXPECT_TRUE(good->cl.OptionValueErrors.empty());
  EXPECT_EQ(good->cl.Settings.analysis.permutation->permutations, 1000000000);
  EXPECT_EQ(good->cl.Settings.analysis.vertical->step, 0.001);
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// The option table: one row per name, each row's usage line names it with as many values as
// its metavariable has words, keywords and outputs are each one row's.
TEST(OptionTable, RowsAgreeWithTheirUsage) {
  // These sets span all rows: insert reports false for a value already present, which is how a
  // duplicate between two rows is found.
  std::set<std::string_view> names;
  std::set<std::string> keywords;
  std::set<int> outputOrders;
  // The row must be bound by reference, since the lookups below are checked by address and a copy
  // would have a different one.
  for (const OptionSpec& row : Options()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(names.insert(row.name).second) << "a name given twice";
    EXPECT_EQ(FindOption(row.name), &row);
    // The usage line starts with two blanks and the name; a further blank is required only when
    // the option takes values.
    EXPECT_TRUE(row.usage.starts_with("  " + std::string(row.name) + (row.values ? " " : "")));
    EXPECT_TRUE(row.usage.ends_with('\n'));
    EXPECT_FALSE(row.help.empty());
    std::istringstream words{std::string(row.metavar)};
    std::string word;
    // Counts the blank-separated words of the metavariable, so "LO HI" stands for two values.
    // Changing an option's number of values means changing this text as well.
    int values = 0;
    while (words >> word) ++values;
    // A choice's values are one word ("and|or"), the column names of -columns too.
    EXPECT_EQ(values, row.values);
    // One row may list several keywords separated by blanks; each must be unique in the whole
    // table and lead back to this row.
    std::istringstream keys{std::string(row.keyword)};
    while (keys >> word) {
      EXPECT_TRUE(keywords.insert(word).second) << "a keyword given twice";
      EXPECT_EQ(FindKeyword(word), &row);
    }
    // An option that produces an output must take a file name, have a name for that output, and
    // hold a place in the order that no other row uses.
    if (row.output != OutputKind::None) {
      EXPECT_EQ(row.type, OptionType::FileName);
      EXPECT_FALSE(row.outputName.empty());
      EXPECT_TRUE(outputOrders.insert(row.outputOrder).second);
    }
    if (!row.implies.empty()) {
      // An implied option is given by name, so a misspelling there would go unnoticed without this
      // lookup.
      EXPECT_NE(FindOption(row.implies), nullptr);
    }
  }
  // Aliases are compared by address with the full name's row. Lookup is case-sensitive, and a bare
  // dash matches nothing.
  EXPECT_EQ(FindOption("-pcts"), FindOption("-percentiles"));
  EXPECT_EQ(FindOption("-npcts"), FindOption("-percentiles"));
  EXPECT_EQ(FindOption("-PCTS"), nullptr);
  EXPECT_EQ(FindOption("-"), nullptr);
  EXPECT_TRUE(UsageText().starts_with("Usage: quellon DATAFILE RESULTSFILE [options]\n"));
}

// The same choices give the same settings from the command line and from a package's
// keywords: both go through ResolveSettings.
TEST(OptionTable, OneDerivationForEveryFrontEnd) {
  auto scanned = ScanParams(
      {"d",     "r",      "-permutations", "500",         "-permrange", "0.1",        "0.3",
       "-seed", "7",      "-vertical",     "-calibrated", "-single",    "-resamples", "99",
       "-area", "-grice", "-table",        "s",           "c",          "rt"});
  // The same choices with their values as numbers instead of text, and in a different order from
  // the command line: the table comes first here and last there. Equal settings therefore also
  // show that this order does not matter.
  Choices same;
  same.Add("-table", {}, {"s", "c", "rt"});
  same.Add("-permutations", {500});
  same.Add("-permrange", {0.1, 0.3});
  same.Add("-seed", {7});
  for (const char* flag : {"-vertical", "-calibrated", "-single", "-area", "-grice"})
    same.Add(flag);
  same.Add("-resamples", {99});
  const Settings a = scanned->cl.Settings.analysis;
  const Settings b = ResolveSettings(same).analysis;
  // Fixed values come first, because the comparisons below would also pass if both sides were
  // wrong in the same way. The calibrated test takes its count from -permutations (500) and not
  // from -resamples (99), and the one seed reaches the single analysis too.
  EXPECT_EQ(a.calibrated->resamples, 500);
  EXPECT_EQ(a.calibrated->low, 0.1);
  EXPECT_EQ(a.vertical->permutations, 500);
  EXPECT_EQ(a.single->seed, 7u);
  EXPECT_EQ(a.area->permutations, 500);
  // The counts are compared in pairs, and EXPECT_EQ lets the loop go on, so one run reports every
  // count that differs.
  for (const auto& [x, y] : {std::pair{a.calibrated->resamples, b.calibrated->resamples},
                             std::pair{a.vertical->permutations, b.vertical->permutations},
                             std::pair{a.single->resamples, b.single->resamples},
                             std::pair{a.area->permutations, b.area->permutations},
                             std::pair{a.permutation->permutations, b.permutation->permutations}})
    EXPECT_EQ(x, y);
  EXPECT_EQ(a.calibrated->seed, b.calibrated->seed);
  EXPECT_EQ(a.permutation->low, b.permutation->low);
  EXPECT_EQ(a.grice, b.grice);
}

}  // namespace
}  // namespace quellon
