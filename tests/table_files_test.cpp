// Tables read from several files (a folder, a pattern), headers found by their columns,
// tables without a header row, and the listing of a folder's or a pattern's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "outcome_checks.h"
#include "quellon/table_files.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"

namespace quellon {
namespace {

// Feeds small tables, mostly held as strings, to the importer and compares labels, times, counts
// and whole messages with exact expected values. The settings made here name the subject,
// condition and RT columns, and the tests add filters, units, SOAs or column lists to them. Import
// and ErrorOf send a list of named files through the same call, one for tables that must read and
// the other for those that must be refused. Later tests write real files to a temporary folder to
// check listing and reading by path, and the last one works on file sizes alone.
ImportSettings Columns(std::string subject = "participant") {
  ImportSettings s;
  s.subjectColumn = std::move(subject);
  s.conditionColumn = "cond";
  s.rtColumn = "rt";
  return s;
}

// Two participants' files as PsychoPy writes them when the second one's columns came out in
// another order and it has one more (an aborted pilot has fewer).
const std::string P01 =
    "trial,cond,rt,participant\n1,X,300,P01\n2,Y,310,P01\n3,XY,280,P01\n4,XY,,P01\n";
// The only Y row has key_resp.corr 0, so keeping the value 1 leaves P02 without condition Y.
// MessagesNameTheFile relies on that.
const std::string P02 =
    "participant,rt,cond,trial,key_resp.corr\nP02,320,X,1,1\nP02,330,Y,2,0\nP02,250,XY,3,1\n";

using testing::ErrorText;
using testing::Must;

TrialImport Import(const std::vector<TableFile>& files, const ImportSettings& settings) {
  return Must(ImportTrialTables(files, settings, Regional{}));
}

// The counterpart of Import for input that must be refused: it gives the message, so that a test
// can compare the whole wording.
std::string ErrorOf(const std::vector<TableFile>& files, const ImportSettings& settings) {
  return ErrorText(ImportTrialTables(files, settings, Regional{}));
}

TEST(SeveralFilesTest, ColumnsMatchedByNameInEachFile) {
  const TrialImport t = Import({{"data/P01.csv", P01}, {"data/P02.csv", P02}}, Columns());
  ASSERT_EQ(t.subjects.size(), 2u);
  // Times come in file order, then row order. P02's rt is its second column and P01's the third,
  // so reading by position would give other values here.
  EXPECT_EQ(t.DataText(), "300\r\n310\r\n280\r\n320\r\n330\r\n250\r\n");
  // P01's fourth row has an empty rt cell: it is counted as omitted and adds no line to the data
  // text.
  EXPECT_EQ(t.subjects[0].counts.omitted, 1);
  EXPECT_EQ(t.FilesOf(t.subjects[1]), "data/P02.csv");
  // A column only a filter names is empty in a file without it: no row of P01 is kept, so
  // P01 is left out.
  ImportSettings correct = Columns();
  // The value to keep is the empty text. P01 has no such column, so its cells count as empty and
  // its rows stay; P02's cells are 1, 0 and 1, so none of its rows stay and it lands in excluded.
  correct.keep = {{"key_resp.corr", ""}};
  const TrialImport kept = Import({{"data/P01.csv", P01}, {"data/P02.csv", P02}}, correct);
  EXPECT_EQ(kept.Labels(), std::vector<std::string>{"P01"});
  EXPECT_EQ(kept.excluded.size(), 1u);
  EXPECT_EQ(kept.excluded[0].label, "P02");
}

TEST(SeveralFilesTest, ASubjectsRowsMayComeFromSeveralFiles) {
  const std::string session2 = "participant,cond,rt\nP01,X,301\nP03,X,1\nP03,Y,2\nP03,XY,3\n";
  const TrialImport t =
      Import({{"s1/P01.csv", P01}, {"s2/all.csv", session2}, {"s1/P02.csv", P02}}, Columns());
  // Subjects are ordered by first appearance over the files as given: P03 turns up in the second
  // file, before P02 in the third.
  EXPECT_EQ(t.Labels(), (std::vector<std::string>{"P01", "P03", "P02"}));
  EXPECT_EQ(t.FilesOf(t.subjects[0]), "s1/P01.csv; s2/all.csv");
  // The 301 from the second file is appended to the 300 of the first, under the same subject.
  EXPECT_EQ(t.subjects[0].rts[TrialCondition::X], (std::vector<double>{300, 301}));
}

TEST(SeveralFilesTest, MessagesNameTheFile) {
  ImportSettings correct = Columns();
  // P01 lacks this column, so no row of it holds a 1 and it drops out. That is why the expected
  // message calls P02 subject 1.
  correct.keep = {{"key_resp.corr", "1"}};
  ImportSettings nowhere = Columns();
  nowhere.drop = {{"block", "practice"}};
  struct Case {
    const char* name;
    std::vector<TableFile> files;
    ImportSettings settings;
    std::string message;
  };
  const std::string bad = "participant,cond,rt\nP04,X,fast\n";
  // P01 is a header and four rows, so P02's header becomes row 6 of the joined text, the row the
  // message names.
  const std::string both = P01 + P02;
  const std::string noRt = "participant,cond,response\nP05,X,300\n";
  // Rows are counted with the header as row 1, so the first trial is row 2. An RT column missing
  // from one file is refused with that file's name, while a filter's column is refused only if no
  // file has it, and then the first file's header is quoted.
  const std::vector<Case> cases = {
      {"a row's cell",
       {{"a/P01.csv", P01}, {"a/P04.csv", bad}},
       Columns(),
       "File \"a/P04.csv\", row 2, column \"rt\": \"fast\" is not a number."},
      {"a column the table names is missing from a file",
       {{"a/P01.csv", P01}, {"a/P05.csv", noRt}},
       Columns(),
       "Column \"rt\" not found in the header of \"a/P05.csv\". Its columns: \"participant\", "
       "\"cond\", \"response\"."},
      {"a filter's column in no file",
       {{"a/P01.csv", P01}, {"a/P02.csv", P02}},
       nowhere,
       "Column \"block\" not found in the header of \"a/P01.csv\". Its columns: \"trial\", "
       "\"cond\", \"rt\", \"participant\"."},
      {"a subject lacking a condition",
       {{"a/P01.csv", P01}, {"a/P02.csv", P02}},
       correct,
       "Subject 1 (\"P02\") has no trials in condition Y (\"Y\") after filtering. Its rows are "
       "in \"a/P02.csv\"."},
      {"files joined with cat inside a folder",
       {{"a/both.csv", both}},
       Columns(),
       "File \"a/both.csv\", row 6 looks like a header row but differs from the table's header: "
       "files joined into one lose their own headers; read them as a folder or a pattern "
       "(\"data/*.csv\") instead."},
      {"no trials anywhere",
       {{"a/x.csv", "participant,cond,rt\n"}, {"a/y.csv", "participant,cond,rt\n"}},
       Columns(),
       "None of the 2 files has trials."},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.files, c.settings), c.message) << c.name;
}

TEST(SeveralFilesTest, HeadersRepeatedFromAnyFileAreSkipped) {
  // A file that holds another file's header (its columns in another order) before its rows.
  const std::string joined = P02 + "trial,cond,rt,participant\nP02,305,X,5,1\n";
  // The line inside P02.csv equals P01.csv's header, so it is skipped; in the joined file of the
  // test above no other file held such a header, and it was refused.
  const TrialImport t = Import({{"P01.csv", P01}, {"P02.csv", joined}}, Columns());
  EXPECT_EQ(t.repeatedHeaders, 1);
  // The row after the skipped header is still read by P02.csv's own column order: participant P02,
  // rt 305, cond X.
  EXPECT_EQ(t.subjects[1].rts[TrialCondition::X], (std::vector<double>{320, 305}));
}

// Presentation's log: a title, then the event table, then the stimulus table that holds the
// RTs in tenths of a millisecond, with "Uncertainty" more than once in its header.
const std::string PresentationLog =
    "Scenario - redundant\nLogfile written - 03/14/2026 10:22:33\n\n"
    "Subject\tTrial\tEvent Type\tCode\tTime\tTTime\tUncertainty\tDuration\tUncertainty\n"
    "vp07\t1\tPicture\tV_l\t12000\t0\t1\t500\t1\n"
    "vp07\t1\tResponse\t1\t16321\t4321\t1\t\t\n\n"
    "Event Type\tCode\tType\tResponse\tRT\tRT Uncertainty\tTime\tUncertainty\tDuration\t"
    "Uncertainty\n\n"
    "Picture\tV_l\thit\t1\t4321\t2\t12000\t1\t500\t1\n"
    "Picture\tA_r\thit\t1\t4456\t2\t22000\t1\t500\t1\n"
    "Picture\tAV_l\thit\t1\t3812\t2\t32000\t1\t500\t1\n"
    "Picture\tAV_r\tmiss\t\t\t\t42000\t1\t500\t1\n";

TEST(SeveralFilesTest, HeaderFoundByItsColumnsAndTheSubjectFromTheFileName) {
  ImportSettings s;
  // The subject is the file's name without folder and extension, here "vp07-rt", although the
  // log's first table has a Subject column with "vp07".
  s.subjectColumn = "@file";
  s.conditionColumn = "Code";
  s.rtColumn = "RT";
  // The RT cell 4321 is in tenths, so it reads as 432.1 ms.
  s.rtUnit = RtUnit::TenthsOfMilliseconds;
  // One entry each for X, Y and XY, with "|" between the codes that count as the same condition.
  // The AV_r row matches the third entry but has no RT, so it is the one omitted trial below.
  s.conditionValues = {"V_l|V_r", "A_l|A_r", "AV_l|AV_r"};
  const TrialImport one =
      Must(ImportTrialTable(PresentationLog, s, "logs/vp07-rt.log", Regional{}));
  EXPECT_EQ(one.Labels(), std::vector<std::string>{"vp07-rt"});
  EXPECT_EQ(one.DataText(), "432.1\r\n445.6\r\n381.2\r\n");
  EXPECT_EQ(one.subjects[0].counts.omitted, 1);
  EXPECT_EQ(SkippedLineNote(one, "logs/vp07-rt.log"),
            "The header row of \"logs/vp07-rt.log\" is line 8, the first that holds the columns "
            "named: the 7 lines before it were passed over (-skiprows 7 says so exactly).");
  const TrialImport two =
      Import({{"logs/vp07.log", PresentationLog}, {"logs/vp08.log", PresentationLog}}, s);
  // The same text under two file names gives two subjects, since the name alone decides.
  EXPECT_EQ(two.Labels(), (std::vector<std::string>{"vp07", "vp08"}));
  EXPECT_EQ(SkippedLineNote(two, "logs/*.log"),
            "Lines before the header row (the first that holds the columns named) were passed "
            "over in 2 files: 7 in \"logs/vp07.log\", 7 in \"logs/vp08.log\".");
  // Only naming a column the header repeats is an error.
  s.keep = {{"Uncertainty", "1"}};
  EXPECT_EQ(ErrorOf({{"logs/vp07.log", PresentationLog}}, s),
            "Column \"Uncertainty\" appears more than once in the header of \"logs/vp07.log\", so "
            "its name does not say which one is meant.");
}

TEST(SeveralFilesTest, TablesWithoutAHeaderRow) {
  // PsyToolkit's per-participant text: blank-aligned, no header.
  ImportSettings s = Columns("@file");
  // Naming the columns by position makes the first line a trial, so 412 heads the data below.
  s.columns = {"block", "cond", "rt", "status"};
  const std::string first = "1  X   412 1\n1  Y   398 1\n1  XY  341 1\n";
  // Tabs here and runs of blanks in the first text: both are read with the same settings, which
  // name no separator.
  const std::string second = "1\tX\t420\t1\n1\tY\t399\t1\n1\tXY\t350\t1\n";
  const TrialImport t = Import({{"p/s1.txt", first}, {"p/s2.txt", second}}, s);
  // Here the subject comes from the file name, so two files with one name are refused below. With
  // a subject column, rows of one subject may be spread over files, as in
  // ASubjectsRowsMayComeFromSeveralFiles.
  EXPECT_EQ(t.Labels(), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(t.DataText(), "412\r\n398\r\n341\r\n420\r\n399\r\n350\r\n");
  // One participant saved twice (s1.txt and s1.tsv) was one subject with twice the trials.
  EXPECT_EQ(ErrorOf({{"p/s1.txt", first}, {"p/s1.tsv", second}, {"p/s2.txt", second}}, s),
            "The files \"p/s1.txt\" and \"p/s1.tsv\" both name subject \"s1\" (the subject is "
            "the file's name): a participant saved twice would count twice. Keep one of them, or "
            "rename one.");
}

TEST(SoaColumnTest, RedundantRowsSplitBySoa) {
  ImportSettings s = Columns("subject");
  s.soaColumn = "soa";
  // The X and Y rows have an empty and an NA cell for the SOA, and both are accepted: only the XY
  // rows are told apart by it.
  const std::string table =
      "subject,cond,rt,soa\na,X,300,\na,Y,310,NA\na,XY,280,33.0\na,XY,281,-33\na,XY,279,0\n"
      "a,XY,290,-0\n";
  const TrialImport all = Must(ImportTrialTable(table, s, "t.csv", Regional{}));
  // The distinct values in ascending order; 33.0 reads as 33, and -0 falls together with 0.
  EXPECT_EQ(all.soas, (std::vector<double>{-33, 0, 33}));
  // Without a chosen SOA, the XY rows of all SOAs are pooled.
  EXPECT_EQ(all.subjects[0].rts[TrialCondition::XY].size(), 4u);
  s.soa = 0.0;
  const TrialImport atZero = Must(ImportTrialTable(table, s, "t.csv", Regional{}));
  EXPECT_EQ(atZero.subjects[0].rts[TrialCondition::XY], (std::vector<double>{279, 290}));
  EXPECT_EQ(atZero.subjects[0].rts[TrialCondition::X], std::vector<double>{300});
  // The XY rows at 33 and -33 count as other conditions once SOA 0 is chosen, while the X row
  // above stays whatever its SOA cell holds.
  EXPECT_EQ(atZero.subjects[0].counts.otherConditions, 2);
  // The table has seven lines, so the added one is row 8. SOA 0 is still chosen here, yet a bad
  // cell is refused rather than passed over as another SOA. The limit in the next check is
  // exclusive: -30000 itself is refused.
  EXPECT_EQ(ErrorOf({{"t.csv", table + "a,XY,300,late\n"}}, s),
            "File \"t.csv\", row 8, column \"soa\": \"late\" is not an SOA (a number of ms).");
  // An SOA the tables cannot shift by was analysed and marked significant.
  EXPECT_EQ(ErrorOf({{"t.csv", table + "a,XY,300,-30000\n"}}, s),
            "File \"t.csv\", row 8, column \"soa\": \"-30000\" is not an SOA the analysis can "
            "take: an SOA lies within 30000 ms either way.");
  struct Case {
    const char* name;
    double soa;
    const char* result;
  };
  // The suffix goes before the extension. A dot in a folder's name, as in "out.d/results", starts
  // no extension, and -0.0 is written as 0.
  for (const Case& c : std::vector<Case>{{"results.txt", -33, "results-soa-33.txt"},
                                         {"out/results", 33, "out/results-soa33"},
                                         {"out.d/results", 12.5, "out.d/results-soa12.5"},
                                         {"r.csv", -0.0, "r-soa0.csv"}})
    EXPECT_EQ(NameAtSoa(c.name, c.soa), c.result) << c.name;
}

TEST(TableFilesTest, Patterns) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  // A star stands for any run of characters, also an empty one, and a question mark for exactly
  // one. The whole name must match, so "vp01.log.bak" fails "*.log".
  const std::vector<Case> cases = {
      {"vp01.log", "*.log", true},
      {"vp01.log.bak", "*.log", false},
      {"vp01.log", "vp??.log", true},
      {"vp1.log", "vp??.log", false},
      {"a-b-c.csv", "*-*-*.csv", true},
      {"abc", "*", true},
      {"", "*", true},
      {"abc", "a*c*", true},
      {"aXbXc", "a*b*c", true},
      {"acb", "a*b*c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesPattern(c.text, c.pattern), c.matches) << c.text << " " << c.pattern;
  EXPECT_TRUE(IsFileNamePattern("data/*.csv"));
  EXPECT_FALSE(IsFileNamePattern("da*ta/x.csv"));  // only the last part is a pattern
}

TEST(TableFilesTest, FolderAndPatternListings) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("quellon-files-" + std::to_string(::getpid()));
  fs::create_directories(folder / "sub");
  for (const char* name :
       {"P02.csv", "P01.CSV", "P03.json", "notes.md", ".hidden.csv", "~$book.xlsx", "x.log"})
    std::ofstream(folder / name) << "x";
  const std::string root = folder.string();
  const TableFileSet set = Must(ListTableFiles(root));
  // P01.CSV was created after P02.csv but is listed first, so the order is by name and not by
  // creation. The extension is matched whatever its case.
  EXPECT_EQ(set.paths,
            (std::vector<std::string>{root + "/P01.CSV", root + "/P02.csv", root + "/P03.json"}));
  // These are notes.md, x.log, .hidden.csv and ~$book.xlsx; the last two are passed over despite
  // extensions that are read. The subfolder is not counted.
  EXPECT_EQ(set.passedOver, 4);
  EXPECT_EQ(PassedOverFilesNote(set, "data"),
            "4 files of the folder \"data\" passed over: only names ending in .csv, .tsv, .txt, "
            ".dat, .xlsx or .json are read.");
  // A pattern chooses by name alone: x.log is listed here, though the folder listing passed it
  // over for its extension.
  EXPECT_EQ(Must(ListTableFiles(root + "/*.log")).paths, std::vector<std::string>{root + "/x.log"});
  EXPECT_EQ(Must(ListTableFiles(root + "/*.log")).passedOver, 0);
  EXPECT_EQ(ErrorText(ListTableFiles(root + "/*.sav")), "No file matches \"" + root + "/*.sav\".");
  fs::remove_all(folder);
  // Must come after the removal: the same path now names no folder, and listing it is an error.
  EXPECT_FALSE(ListTableFiles(root).ok());
}

TEST(TableFilesTest, ImportAtANameReadsAFileAFolderOrAPattern) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("quellon-at-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // imports below read them.
  std::ofstream(folder / "P01.csv") << P01;
  std::ofstream(folder / "P02.csv") << P02;
  const std::string root = folder.string();
  const TrialImport one = Must(ImportTrialTableAt(root + "/P01.csv", Columns(), Regional{}));
  const TrialImport all = Must(ImportTrialTableAt(root, Columns(), Regional{}));
  const TrialImport pattern = Must(ImportTrialTableAt(root + "/P0?.csv", Columns(), Regional{}));
  EXPECT_EQ(one.subjects.size(), 1u);
  // Reading the folder must give the same subjects in the same order as handing over the two texts
  // in memory.
  EXPECT_EQ(all.Labels(), Import({{"P01.csv", P01}, {"P02.csv", P02}}, Columns()).Labels());
  EXPECT_EQ(pattern.Labels(), all.Labels());
  EXPECT_EQ(all.files.size(), 2u);
  EXPECT_EQ(ErrorText(ImportTrialTableAt(root + "/P09.csv", Columns(), Regional{})),
            "The file \"" + root + "/P09.csv\" does not exist.");
  fs::remove_all(folder);
}

TEST(TableFilesTest, FilesTooLargeTogetherForTheMemoryAreNamed) {
  constexpr std::uint64_t MB = 1 << 20;
  const std::vector<SizedFile> files = {
      {"d/a.csv", 100 * MB}, {"d/b.csv", 900 * MB}, {"d/c.csv", 300 * MB}, {"d/e.csv", 900 * MB}};
  // Twice 2200 MB and 32 MB more fit in 4500 MB.
  EXPECT_EQ(TooLargeForMemory("d", files, 4500 * MB), std::nullopt);
  // Without b.csv 1300 MB remain, and twice that plus 32 MB is 2632, which fits in 3000. Of the
  // two files of 900 MB, the first listed is named.
  EXPECT_EQ(TooLargeForMemory("d", files, 3000 * MB),
            "The 4 files of \"d\" hold 2200 MB, and reading them takes about twice that: more "
            "than the 3000 MB of memory available. Without the largest (\"d/b.csv\", 900 MB) the "
            "rest would fit: read fewer files at a time (a pattern such as \"data/P1*.csv\" "
            "chooses them) or give the run more memory.");
  // Leaving out one file of 900 MB still needs 2632 MB, so both go: 400 MB remain and need 832.
  EXPECT_EQ(TooLargeForMemory("d", files, 1000 * MB),
            "The 4 files of \"d\" hold 2200 MB, and reading them takes about twice that: more "
            "than the 1000 MB of memory available. Without the 2 largest (\"d/b.csv\", 900 MB; "
            "\"d/e.csv\", 900 MB) the rest would fit: read fewer files at a time (a pattern such "
            "as \"data/P1*.csv\" chooses them) or give the run more memory.");
  // Even a.csv alone needs 2 * 100 + 32 = 232 MB, so no choice of files to leave out would help,
  // and the message names the smallest instead.
  EXPECT_EQ(TooLargeForMemory("d", files, 150 * MB),
            "The 4 files of \"d\" hold 2200 MB, and reading them takes about twice that: more "
            "than the 150 MB of memory available. Even the smallest is too large to read "
            "(\"d/a.csv\", 100 MB): read fewer files at a time (a pattern such as "
            "\"data/P1*.csv\" chooses them) or give the run more memory.");
}

}  // namespace
}  // namespace quellon
