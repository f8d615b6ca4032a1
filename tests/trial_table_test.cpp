/*
 * Feeds short in-memory tables to the reader, the decoder and the trial import, and compares
 * records, counts and message texts exactly. The tests move from the bottom layer up: records and
 * encodings first, then lines above the header, then whole imports with filters, decimal marks and
 * warnings. Most tests loop over a local list of cases and attach the case's name to a failure, so
 * a new situation usually needs just a new entry. Import tests share Columns() for the settings,
 * Trials() for a valid base table and ErrorOf() for the message. Expected row numbers are line
 * numbers of the text, so adding a line to a shared table shifts them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "outcome_checks.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"

namespace quellon {
namespace {

using testing::ErrorText;
using testing::Must;

// Drains a reader into owned strings. `fields` is one vector of views refilled by each Next, so
// its contents are copied before the next call. If `rows` is given, it receives Row() for each
// record, asked right after the Next that produced it.
std::vector<std::vector<std::string>> ReadAll(std::string_view text,
                                              std::vector<long long>* rows = nullptr) {
  TableReader reader(text);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string_view> fields;
  while (reader.Next(fields)) {
    records.emplace_back(fields.begin(), fields.end());
    if (rows) rows->push_back(reader.Row());
  }
  return records;
}

TEST(TableReaderTest, RecordsAndFields) {
  using Records = std::vector<std::vector<std::string>>;
  // `rows` holds the line on which each record starts, counted from 1, not the record's ordinal.
  struct Case {
    const char* name;
    std::string text;
    Records records;
    std::vector<long long> rows;
  };
  const std::vector<Case> cases = {
      {"comma, LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CR LF and no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"lone CR", "a,b\r1,2\r3,4\r", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, {1, 2, 3}},
      {"empty lines are skipped, rows still count them",
       "a,b\n\n1,2\r\n\r\n3,4\n\n",
       {{"a", "b"}, {"1", "2"}, {"3", "4"}},
       {1, 3, 5}},
      {"empty fields", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}, {1, 2}},
      {"quoted delimiter, doubled quote",
       "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n",
       {{"a", "b"}, {"x,y", "say \"hi\""}},
       {1, 2}},
      {"line breaks inside quotes count as lines",
       "a,b\n\"two\nlines\",1\r\n\"three\r\nline\rfield\",2\nlast,3\n",
       {{"a", "b"}, {"two\nlines", "1"}, {"three\r\nline\rfield", "2"}, {"last", "3"}},
       {1, 2, 4, 7}},
      {"tab wins over semicolon and comma",
       "a;x\tb,y\n1;2\t3,4\n",
       {{"a;x", "b,y"}, {"1;2", "3,4"}},
       {1, 2}},
      {"semicolon wins over comma", "a;b,c\n1;2,5\n", {{"a", "b,c"}, {"1", "2,5"}}, {1, 2}},
      {"text after a closing quote is kept", "a,b\n\"x\"y,2\n", {{"a", "b"}, {"xy", "2"}}, {1, 2}},
      {"many quoted fields in one record",
       "a,b,c,d\n\"1\",\"2\",\"3\",\"4\"\n",
       {{"a", "b", "c", "d"}, {"1", "2", "3", "4"}},
       {1, 2}},
      {"a quoted field ends the text", "a,b\n1,\"2,5\"", {{"a", "b"}, {"1", "2,5"}}, {1, 2}},
      {"text aligned in columns: runs of blanks delimit",
       "  subj  cond     rt\n     1     1 0.4321  \n\n    12\t 3   0.5\n   \n1 2 \"x y\"\n",
       {{"subj", "cond", "rt"}, {"1", "1", "0.4321"}, {"12", "3", "0.5"}, {"1", "2", "x y"}},
       {1, 2, 4, 6}},
      {"a header with commas keeps its commas' fields, blanks and all",
       "a b,c\n1 2,3\n",
       {{"a b", "c"}, {"1 2", "3"}},
       {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<long long> rows;
    EXPECT_EQ(ReadAll(c.text, &rows), c.records) << c.name;
    EXPECT_EQ(rows, c.rows) << c.name;
  }
  TableReader open("a,b\n1,2\n3,\"open\n4,5\n");
  std::vector<std::string_view> fields;
  // Next returns false both at the end of the text and on a failure, so Failure() has to be asked
  // after the loop to tell the two apart.
  while (open.Next(fields)) {
  }
  EXPECT_EQ(open.Failure(), "Row 3: a quoted field is not closed.");
}

TEST(TableReaderTest, Encodings) {
  // `bytes` is the raw input and `text` the expected UTF-8. Inputs with NUL bytes are built with
  // an explicit length, since a std::string made from a bare literal would stop at the first NUL.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // Some literals are split because a hex escape takes every hex digit that follows: "\xFE"
  // directly before "a" would be read as one escape. The surrogate pair D83D DE00 combines to
  // U+1F600, which is four bytes in UTF-8. In the last case the lone surrogate D800 and the single
  // byte left over each become one U+FFFD, so two replacement characters are expected.
  const std::vector<Case> cases = {
      {"UTF-8 without BOM", "a\xC3\xBC", "a\xC3\xBC"},
      {"UTF-8 BOM dropped",
       "\xEF\xBB\xBF"
       "a,b",
       "a,b"},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "a\0\t\0\xFC\0\r\0\n\0",
                   12),
       "a\t\xC3\xBC\r\n"},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0\t\x20\xAC", 8), "a\t\xE2\x82\xAC"},
      {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"UTF-16 lone surrogate and odd byte",
       std::string("\xFF\xFE\x00\xD8"
                   "a",
                   5),
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTableText(c.bytes), c.text) << c.name;

  // Text that is not UTF-8 is Excel's Windows-1252: the German letters, the euro sign and
  // the curly quotes become the characters a UTF-8 command line types.
  std::string encoding;
  // The literal breaks before "bung" because b is a hex digit and would extend the escape. Each
  // single byte grows in UTF-8: DC becomes two bytes, while 80, 93 and 84 become three each.
  EXPECT_EQ(DecodeTableText("Bedingung;\xDC"
                            "bung;h\xF6ren;\x80\x93\x84",
                            &encoding),
            "Bedingung;\xC3\x9C"
            "bung;h\xC3\xB6ren;\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9E");
  EXPECT_EQ(encoding, "Windows-1252");
  // One malformed UTF-8 sequence is enough to have the whole text read as Windows-1252, and pure
  // ASCII is reported as UTF-8. A byte-order mark decides the name before the content does.
  const std::vector<std::pair<std::string, std::string>> named = {
      {"plain", "UTF-8"},
      {"h\xC3\xB6ren", "UTF-8"},
      {"\xEF\xBB\xBFh", "UTF-8 with byte-order mark"},
      {std::string("\xFF\xFEh\0", 4), "UTF-16 LE"},
      {"h\xC3", "Windows-1252"},         // cut off
      {"\xC0\x80", "Windows-1252"},      // overlong
      {"\xED\xA0\x80", "Windows-1252"},  // a surrogate
  };
  for (const auto& [bytes, name] : named) {
    // Only the reported name matters here, so the decoded text is dropped. `encoding` is reused
    // across the cases and must be overwritten by each call.
    DecodeTableText(bytes, &encoding);
    EXPECT_EQ(encoding, name) << bytes;
  }
}

TEST(TableReaderTest, LinesBeforeTheHeader) {
  // `headerRow` counts skipped lines too, so messages keep pointing at the line a user sees in the
  // file. `guessed` is true only where GuessSkipRows dropped a line; an explicit count leaves it
  // false even when lines are skipped.
  struct Case {
    const char* name;
    std::string text;
    int skipRows;
    std::string header;  // the first record
    long long headerRow;
    bool guessed;
  };
  // The path line has no tab while the next line has one, and that difference lets the guess drop
  // it. "My study, 2026" stays because it contains the comma that delimits the line below it.
  const std::string edat = "C:\\Data\\rt-17.edat\r\nSubject\tTrial\r\n1\t1\r\n";
  const std::vector<Case> cases = {
      {"E-DataAid's path line is guessed away", edat, GuessSkipRows, "Subject", 2, true},
      {"a header is kept", "a,b\n1,2\n", GuessSkipRows, "a", 1, false},
      {"a title with the header's delimiter is kept", "My study, 2026\na,b\n", GuessSkipRows,
       "My study", 1, false},
      {"-skiprows 0 keeps the path line", edat, 0, "C:\\Data\\rt-17.edat", 1, false},
      {"-skiprows 2", "title\n\na;b\n1;2\n", 2, "a", 3, false},
      {"more lines than the file has", "a,b\n", 5, "", 2, false},
  };
  for (const Case& c : cases) {
    const TableText table = ReadTableText(c.text, c.skipRows);
    TableReader reader(table);
    std::vector<std::string_view> fields;
    if (reader.Next(fields)) {
      EXPECT_EQ(fields[0], c.header) << c.name;
      EXPECT_EQ(reader.Row(), c.headerRow) << c.name;
    } else {
      // An empty expected header stands for a table that yields no record at all.
      EXPECT_EQ(c.header, "") << c.name;
    }
    EXPECT_EQ(table.skippedByGuess, c.guessed) << c.name;
  }
}

// Base settings for the import tests. The condition values keep their defaults, which match the
// cells X, Y and XY that Trials() writes; tests with other codes set conditionValues themselves.
ImportSettings Columns() {
  ImportSettings s;
  s.subjectColumn = "subj";
  s.conditionColumn = "cond";
  s.rtColumn = "rt";
  return s;
}

std::string Trials(std::string_view extra = "") {
  return "subj,cond,rt,ok\n"
         "s1,X,300,1\ns1,Y,310,1\ns1,XY,280,1\n"
         "s2,XY,250,1\ns2,Y,330,1\ns2,X,320,1\n" +
         std::string(extra);
}

// Returns the import's message, or "no error" when it succeeds, so both outcomes can be compared
// as text.
std::string ErrorOf(std::string_view table, const ImportSettings& settings) {
  return ErrorText(ImportTrialTable(table, settings, "t.csv", Regional{}));
}

TEST(TrialImportTest, ThreeLinesPerSubjectInTheOrderOfTheirFirstRow) {
  // The four extra rows cover one outcome each: a second X trial for s2, a value that is no
  // condition, an omission word and an empty RT. Only the first adds to the data lines.
  const TrialImport t =
      Must(ImportTrialTable(Trials("s2,X,321.5,1\ns1,catch,100,1\ns1,X,NA,1\ns1,Y,,1\n"), Columns(),
                            "t.csv", Regional{}));
  ASSERT_EQ(t.subjects.size(), 2u);
  EXPECT_EQ(t.Labels(), (std::vector<std::string>{"s1", "s2"}));
  // Each subject gives its lines in the order X, Y, XY, with the trials of a line in file order
  // and separated by blanks. Thus s2's X line is "320 321.5", although its X row came last in the
  // base table.
  EXPECT_EQ(t.DataText(), "300\r\n310\r\n280\r\n320 321.5\r\n330\r\n250\r\n");
  EXPECT_EQ(t.subjects[0].counts.otherConditions, 1);
  EXPECT_EQ(t.subjects[0].counts.omitted, 2);
  EXPECT_EQ(t.subjects[1].counts.kept[TrialCondition::X], 2);
  // Both subjects count as having few trials, since none of their conditions comes near 20.
  EXPECT_EQ(t.FewTrialSubjects(), 2);
  EXPECT_EQ(t.Total().kept[TrialCondition::XY], 2);
}

TEST(TrialImportTest, RtValues) {
  struct Case {
    const char* name;
    std::string table;
    RtUnit unit;
    std::string xLine;  // subject 1's X line
    long long omitted;
  };
  // The Y and XY trials are there because a subject lacking a condition is an error. The semicolon
  // leaves the comma free to serve as a decimal mark in the RT cells.
  const std::string head = "subj;cond;rt\ns1;Y;3\ns1;XY;3\n";
  // Seconds must come out as the exact decimal: 0.4567 gives "456.7" with no trailing digits from
  // binary rounding. The omission case has eight X rows: six words, among them both infinities,
  // and a blank cell make 7 omissions, and the last row is the one RT kept, which happens to be 7
  // as well. A negative RT is kept as a number, not treated as an omission.
  const std::vector<Case> cases = {
      {"period decimals", head + "s1;X;250.25\n", RtUnit::Milliseconds, "250.25", 0},
      {"comma decimals where the delimiter is not a comma", head + "s1;X;250,25\n",
       RtUnit::Milliseconds, "250.25", 0},
      {"seconds move the decimal point exactly", head + "s1;X;0.4567\n", RtUnit::Seconds, "456.7",
       0},
      {"seconds with an exponent", head + "s1;X;4.567e-1\n", RtUnit::Seconds, "456.7", 0},
      {"seconds with a decimal comma", head + "s1;X;0,3\n", RtUnit::Seconds, "300", 0},
      {"omission words in any case",
       head + "s1;X;NA\ns1;X;nan\ns1;X;None\ns1;X;NULL\ns1;X;inf\ns1;X;-Inf\ns1;X; \ns1;X;7\n",
       RtUnit::Milliseconds, "7", 7},
      {"a negative exponent and sign", head + "s1;X;-2.5E2\n", RtUnit::Milliseconds, "-250", 0},
      {"a lone period is a missing value (SAS, Stata, Data Viewer)",
       head + "s1;X;.\ns1;X; . \ns1;X;7\n", RtUnit::Milliseconds, "7", 2},
  };
  for (const Case& c : cases) {
    ImportSettings s = Columns();
    s.rtUnit = c.unit;
    const TrialImport t = Must(ImportTrialTable(c.table, s, "t.csv", Regional{}));
    EXPECT_EQ(t.subjects[0].Line(TrialCondition::X, "."), c.xLine) << c.name;
    EXPECT_EQ(t.subjects[0].counts.omitted, c.omitted) << c.name;
    // The Y and XY rows all hold numbers, so the omissions of X must equal the subject's total.
    EXPECT_EQ(t.subjects[0].omittedBy[TrialCondition::X], c.omitted) << c.name;
  }
  // The data lines use the regional decimal separator, so the analysis reads them back.
  Regional comma;
  // Regional settings govern how the data lines are written, not how the table is read: 250.25 is
  // still read with a period and comes out as "250,25".
  comma.decimalSeparator = ",";
  comma.thousandsSeparator = ".";
  const TrialImport commaTable =
      Must(ImportTrialTable(head + "s1;X;250.25\n", Columns(), "t", comma));
  // The import carries the separator it was given, so a caller can format single lines the same
  // way as DataText(). Index 0 is X.
  EXPECT_EQ(commaTable.subjects[0].Line(0, commaTable.decimalSeparator), "250,25");
  EXPECT_EQ(commaTable.DataText().substr(0, 8), "250,25\r\n");
  // A comma is the delimiter in a comma table, so "250,25" there is two cells: 250 and 25.
  EXPECT_EQ(Must(ImportTrialTable("subj,cond,rt\ns1,X,250,25\ns1,Y,1\ns1,XY,2\n", Columns(), "t",
                                  Regional{}))
                .subjects[0]
                .Line(0, "."),
            "250");
}

TEST(TrialImportTest, FiltersRangeAndConditions) {
  ImportSettings s = Columns();
  // The given codes replace the default ones, so the row with condition X further down counts as
  // another condition.
  s.conditionValues = {"a", "b", "ab"};
  // A keep filter retains the rows whose cell equals the value, and a drop filter removes them.
  // Both may be set at once, and a row has to pass both.
  s.keep = {{"ok", "1"}};
  s.drop = {{"block", "practice"}};
  s.rangeGiven = true;
  s.rtMin = 100;
  s.rtMax = 1000;
  const std::string table =
      "subj,cond,rt,ok,block\n"
      "p,a,100,1,main\np,b,1000,1,main\np,ab,500,1,main\n"  // the range's ends are inside
      "p,a,99.9,1,main\np,a,1000.5,1,main\n"                // outside
      "p,a,200,0,main\np,a,200,1,practice\n"                // filtered
      ",,,0,main\n"                                         // filtered, without a subject
      "p,X,200,1,main\n";                                   // another condition
  const TrialImport t = Must(ImportTrialTable(table, s, "t.csv", Regional{}));
  const ImportCounts& c = t.subjects[0].counts;
  EXPECT_EQ(t.subjects[0].Line(TrialCondition::X, "."), "100");
  EXPECT_EQ(t.subjects[0].Line(TrialCondition::Y, "."), "1000");
  EXPECT_EQ(c.outsideRange, 2);
  // The two filtered rows are the one with ok 0 and the practice row; their RT of 200 is inside
  // the range, so they can't be confused with range removals.
  EXPECT_EQ(c.filtered, 2);
  EXPECT_EQ(c.otherConditions, 1);
  // Filters run before the subject cell is looked at, so a removed row may lack a subject. It
  // belongs to no subject's counts and shows up only in the total: 2 + 1 = 3.
  EXPECT_EQ(t.Total().filtered, 3) << "the row without a subject counts in the total";
}

// Condition codes: a value list with "|" means any of its values; a condition column given
// as "A+B" joins those cells with "+"; a column whose name holds "+" is itself.
TEST(TrialImportTest, ConditionValueListsAndJoinedColumns) {
  struct Case {
    const char* name;
    std::string table;
    std::string conditionColumn;
    std::array<std::string, 3> values;
    std::array<std::string, 3> lines;  // subject 1's X, Y and XY
  };
  // List values match whole cells after blanks around them are trimmed: "AV" matches neither
  // "AV_l" nor "AV_r", so RT 7 is left out. In the joined table the cells 0 and 0 make "0+0",
  // which no condition lists, so RT 4 is left out too. The last table shows that a column with the
  // full name wins over splitting it at the plus.
  const std::vector<Case> cases = {
      {"value lists",
       "subj,cond,rt\np,V_l,1\np,V_r,2\np,A_l,3\np,A_r,4\np,AV_l,5\np,AV_r,6\np,AV,7\n",
       "cond",
       {"V_l|V_r", " A_l | A_r ", "AV_l|AV_r"},
       {"1 2", "3 4", "5 6"}},
      {"two 0/1 columns joined",
       "subj,Visual,Auditory,rt\np,1,0,1\np,0,1,2\np,1,1,3\np,0,0,4\n",
       "Visual+Auditory",
       {"1+0", "0+1", "1+1"},
       {"1", "2", "3"}},
      {"a column named with a plus",
       "subj,V+A,rt\np,v,1\np,a,2\np,va,3\n",
       "V+A",
       {"v", "a", "va"},
       {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportSettings s = Columns();
    s.conditionColumn = c.conditionColumn;
    s.conditionValues = c.values;
    const TrialImport t = Must(ImportTrialTable(c.table, s, "t.csv", Regional{}));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.subjects[0].Line(k, "."), c.lines[k]);
  }
  // "V_r" is listed under X and again under XY, so a row with it would have two conditions. The
  // message names the shared value, not the whole list.
  ImportSettings clash;
  clash.conditionValues = {"V_l|V_r", "A_l", "AV|V_r"};
  EXPECT_EQ(ConditionValueClash(clash),
            "The condition value \"V_r\" stands for both X and XY: each condition needs a value "
            "of its own.");
  // Visual exists, so the message names only the part of the joined name that was not found.
  ImportSettings missing = Columns();
  missing.conditionColumn = std::string("Visual+Sound");
  EXPECT_EQ(ErrorOf("subj,Visual,Auditory,rt\np,1,0,1\n", missing).substr(0, 36),
            "Column \"Sound\" not found in the head");
}

// Rows the filters remove register no subject: a subject whose rows are all removed is left
// out of the study, listed as excluded with what removed its rows, and the others keep the
// numbers their first rows give them.
TEST(TrialImportTest, FiltersLeaveSubjectsOut) {
  ImportSettings onlyOk = Columns();
  onlyOk.keep = {{"ok", "1"}};
  ImportSettings dropS0 = Columns();
  dropS0.drop = {{"subj", "s0"}};
  ImportSettings ranged = Columns();
  ranged.rangeGiven = true;
  ranged.rtMin = 100;
  ranged.rtMax = 1000;
  // The two counts belong to the single excluded subject and separate what the keep and drop
  // filters removed from what the RT range removed.
  struct Case {
    const char* name;
    std::string table;
    ImportSettings settings;
    std::vector<std::string> subjects, excluded;
    long long excludedFiltered, excludedOutside;
  };
  // Two tables put a header and a row in front of Trials(), so the header of Trials() lands in the
  // middle and is passed over as a repeated one. In the last case s2 comes first because its
  // removed row still fixes its place, although the row itself adds no trial.
  const std::vector<Case> cases = {
      {"-keep removes every row of s3",
       Trials("s3,X,300,0\ns3,Y,300,0\n"),
       onlyOk,
       {"s1", "s2"},
       {"s3"},
       2,
       0},
      {"-drop removes the first subject, before the others",
       "subj,cond,rt,ok\ns0,X,1,1\n" + Trials(),
       dropS0,
       {"s1", "s2"},
       {"s0"},
       1,
       0},
      {"-rtrange removes every row of s3",
       Trials("s3,X,5000,1\ns3,Y,50,1\n"),
       ranged,
       {"s1", "s2"},
       {"s3"},
       0,
       2},
      {"a removed row of s2 before its kept rows",
       "subj,cond,rt,ok\ns2,X,1,0\n" + Trials(),
       onlyOk,
       {"s2", "s1"},
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrialImport t = Must(ImportTrialTable(c.table, c.settings, "t.csv", Regional{}));
    EXPECT_EQ(t.Labels(), c.subjects);
    std::vector<std::string> excluded;
    for (const ImportedSubject& s : t.excluded) excluded.push_back(s.label);
    EXPECT_EQ(excluded, c.excluded);
    // A case excludes at most one subject, so looking at the first entry is enough.
    if (!t.excluded.empty()) {
      EXPECT_EQ(t.excluded[0].counts.filtered, c.excludedFiltered);
      EXPECT_EQ(t.excluded[0].counts.outsideRange, c.excludedOutside);
      EXPECT_EQ(
          ExcludedSubjectsNote(t),
          "1 subject left out: the filters removed all its rows (\"" + c.excluded[0] + "\").");
    }
    // The total includes the rows of excluded subjects. The extra 1 is for the case without an
    // exclusion, where one removed row belongs to s2, which stays in the study.
    EXPECT_EQ(t.Total().filtered + t.Total().outsideRange,
              c.excludedFiltered + c.excludedOutside + (c.excluded.empty() ? 1 : 0));
  }
}

TEST(TrialImportTest, Errors) {
  // Each of these settings differs from the valid base in one respect, so only one message can be
  // due.
  ImportSettings missing = Columns();
  missing.rtColumn = "response_time";
  ImportSettings keepMissing = Columns();
  keepMissing.keep = {{"correct", "1"}};
  ImportSettings noXY = Columns();
  noXY.conditionValues = {"X", "Y", "Z"};
  ImportSettings onlyOk = Columns();
  onlyOk.keep = {{"ok", "1"}};
  struct Case {
    const char* name;
    std::string table;
    ImportSettings settings;
    std::string message;
  };
  // The limit of 30000 ms is itself refused. The s3 case marks the line between an error and an
  // exclusion: one X row survives the filter, so the subject stays in the study and its lack of Y
  // trials is reported. Had both rows been removed, it would have been left out without an error.
  const std::vector<Case> cases = {
      {"column not in the header", Trials(), missing,
       "Column \"response_time\" not found in the header of \"t.csv\". Its columns: \"subj\", "
       "\"cond\", \"rt\", \"ok\"."},
      {"filter column not in the header", Trials(), keepMissing,
       "Column \"correct\" not found in the header of \"t.csv\". Its columns: \"subj\", \"cond\", "
       "\"rt\", \"ok\"."},
      {"RT not a number", Trials("s1,X,fast,1\n"), Columns(),
       "Row 8, column \"rt\": \"fast\" is not a number."},
      {"RT whose comma could be read two ways", Trials("s1,X,\"1,250\",1\n"), Columns(),
       "Row 8, column \"rt\": \"1,250\" could be read two ways: its comma may separate "
       "thousands or decimals. Say which with -decimal period (a thousands comma) or -decimal "
       "comma (a decimal comma)."},
      {"an RT the tables cannot hold", Trials("s1,X,30000,1\n"), Columns(),
       "Row 8, column \"rt\": \"30000\" is 30000 ms or more, beyond what the analysis can "
       "tabulate; an RT range (-rtrange MIN MAX) leaves such trials out."},
      {"empty subject cell in a trial of X", Trials(",X,300,1\n"), Columns(),
       "Row 8, column \"subj\": the cell is empty."},
      {"a subject without a condition", Trials(), noXY,
       "Subject 1 (\"s1\") has no trials in condition XY (\"Z\") after filtering."},
      {"a subject that keeps rows but lacks conditions", Trials("s3,X,300,1\ns3,X,300,0\n"), onlyOk,
       "Subject 3 (\"s3\") has no trials in condition Y (\"Y\") after filtering."},
      {"header only", "subj,cond,rt\n", Columns(), "The table \"t.csv\" has no trials."},
      {"empty file", "", Columns(), "The table \"t.csv\" is empty."},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.table, c.settings), c.message) << c.name;
  // Rows the filters remove may have empty cells and any RT text; so may rows without a
  // condition, and an RT range leaves out what the tables cannot hold.
  EXPECT_EQ(ErrorOf(Trials(",,fast,0\n"), onlyOk), "no error");
  // The condition cell is checked before the subject and the RT, so neither an empty subject nor
  // "fast" matters in a row without a condition.
  EXPECT_EQ(ErrorOf(Trials(",,fast,1\ns1,,,1\n"), Columns()), "no error");
  ImportSettings ranged = Columns();
  ranged.rangeGiven = true;
  ranged.rtMin = 100;
  ranged.rtMax = 3000;
  // The range has to be applied before the check against the 30000 ms limit; otherwise this RT of
  // 45000 would stop the import rather than be left out.
  EXPECT_EQ(ErrorOf(Trials("s1,X,45000,1\n"), ranged), "no error");
}

// Tables as experiment programs write them.
TEST(TrialImportTest, WhatExperimentSoftwareWrites) {
  ImportSettings s = Columns();
  // PsychoPy: lists of RTs when every key is stored, a delimiter at the end of every line,
  // rows without a condition (instructions, loop ends).
  const TrialImport psychopy =
      Must(ImportTrialTable("subj,cond,rt,keys,\n"
                            "s1,,,,\n"
                            "s1,X,[0.532],['f'],\n"
                            "s1,Y,\"[0.61, 0.871]\",\"['j', 'f']\",\n"
                            "s1,XY,\"[0.4]\",['j'],\n"
                            "s1,XY,[],[],\n"
                            "s1,X,[None],[],\n",
                            s, "t", Regional{}));
  // The delimiter at the end of the header would make a fifth, unnamed column, which is not
  // listed.
  EXPECT_EQ(psychopy.header, (std::vector<std::string>{"subj", "cond", "rt", "keys"}));
  // The first number of a bracketed list is the RT, so "[0.61, 0.871]" gives 0.61.
  EXPECT_EQ(psychopy.DataText(), "0.532\r\n0.61\r\n0.4\r\n");
  // The empty list and [None] are omissions in XY and X. The instruction row has no condition and
  // is counted below instead.
  EXPECT_EQ(psychopy.subjects[0].counts.omitted, 2);
  EXPECT_EQ(psychopy.subjects[0].counts.otherConditions, 1);
  // A filter never matches the unnamed column.
  ImportSettings unnamed = Columns();
  // An empty name and an empty value would fit the trailing cell of every row. The filter is
  // refused as naming an unknown column, so it can't silently remove the whole table.
  unnamed.drop = {{"", ""}};
  EXPECT_EQ(ErrorOf("subj,cond,rt,\ns1,X,1,\n", unnamed).substr(0, 24),
            "Column \"\" not found in t");

  // Per-participant files joined with cat: their headers (one after a byte-order mark) are
  // skipped and counted, never a subject.
  const TrialImport joined =
      Must(ImportTrialTable(Trials() + "\xEF\xBB\xBFsubj,cond,rt,ok\n" +
                                "s3,X,1,1\ns3,Y,1,1\ns3,XY,1,1\n" + " subj , cond,rt,ok\n",
                            s, "t", Regional{}));
  // The third header has blanks around its names, so headers are compared after trimming. Without
  // that, "subj" would be taken for a fourth subject.
  EXPECT_EQ(joined.subjects.size(), 3u);
  EXPECT_EQ(joined.repeatedHeaders, 2);

  // E-DataAid's path line, and the row numbers of messages still count the file's lines.
  const std::string edat = "C:\\exp\\rt.edat\nsubj\tcond\trt\ns1\tX\t300\ns1\tY\tslow\n";
  EXPECT_EQ(ErrorOf(edat, s), "Row 4, column \"rt\": \"slow\" is not a number.");

  // Windows-1252 condition values match what a UTF-8 command line types.
  s.conditionValues = {"h\xC3\xB6ren", "sehen", "beide"};
  const TrialImport german = Must(ImportTrialTable(
      "subj;cond;rt\n1;h\xF6ren;300\n1;sehen;310\n1;beide;280\n", s, "t", Regional{}));
  EXPECT_EQ(german.encoding, "Windows-1252");
  EXPECT_EQ(german.subjects[0].counts.kept[TrialCondition::X], 1);
}

// The RT column is read one way as a whole: its commas decide, never a single cell.
TEST(TrialImportTest, DecimalReadingPerColumn) {
  // `xCells` lists the RTs with blanks between them, and the first one lands on row 2. `xLine` is
  // the expected X line when the import succeeds and otherwise the beginning of the message.
  struct Case {
    const char* name;
    std::string xCells;  // subject 1's X RTs, one per row
    DecimalMark mark;
    std::string xLine;  // or the start of the error
  };
  // The digits after a comma settle the reading. "356,3" can't be a thousands group, so commas are
  // decimal and "1.364" means 1364. "0,532" can't be one either, since no grouped number starts
  // with 0. In "1,364.5" the period follows the comma, so commas group. "1,364" and "12,500" fit
  // both readings, which is an error unless the mark is given: 1364 and 12500 with a period, 1.364
  // and 12.5 with a comma.
  const std::vector<Case> cases = {
      {"periods only", "356.3 1364", DecimalMark::Guess, "356.3 1364"},
      {"decimal commas make periods group thousands", "356,3 1.364,5 1.364", DecimalMark::Guess,
       "356.3 1364.5 1364"},
      {"a leading zero group is a decimal comma", "0,532", DecimalMark::Guess, "0.532"},
      {"commas that can only group thousands", "1,364.5 1,364 2000", DecimalMark::Guess,
       "1364.5 1364 2000"},
      {"thousands commas alone are ambiguous", "350 1,364 12,500", DecimalMark::Guess,
       "Row 3, column \"rt\": \"1,364\" could be read two ways"},
      {"-decimal period", "350 1,364 12,500", DecimalMark::Period, "350 1364 12500"},
      {"-decimal comma", "350 1,364 12,500", DecimalMark::Comma, "350 1.364 12.5"},
      {"a period in a decimal-comma column is no decimal", "356,3 0.5", DecimalMark::Guess,
       "Row 3, column \"rt\": \"0.5\" is not a number."},
      {"both readings in one column", "356,3 1,364.5", DecimalMark::Guess,
       "Row 3, column \"rt\": \"1,364.5\" is not a number."},
      {"commas in no reading", "1,2,3", DecimalMark::Guess,
       "Row 2, column \"rt\": \"1,2,3\" is not a number."},
  };
  for (const Case& c : cases) {
    // Tabs delimit, so the commas stay inside the RT cells.
    std::string table = "subj\tcond\trt\n";
    // The added blank closes the last value, so the loop below needs no special step for it.
    std::string cells = c.xCells + " ";
    // `p` is the start of a value and `q` the blank after it. The condition sets `q` before the
    // body uses it, and the loop ends when no blank is left.
    for (std::size_t p = 0, q; (q = cells.find(' ', p)) != std::string::npos; p = q + 1)
      table += "s1\tX\t" + cells.substr(p, q - p) + "\n";
    // The Y and XY rows come last so that they complete the subject without shifting the row
    // numbers of the X cells.
    table += "s1\tY\t300\ns1\tXY\t280\n";
    ImportSettings s = Columns();
    s.decimal = c.mark;
    const Outcome<TrialImport> t = ImportTrialTable(table, s, "t", Regional{});
    // A case that expects an error also fails if the import succeeds, because the X line can't
    // equal the start of a message.
    if (t)
      EXPECT_EQ(t->subjects[0].Line(TrialCondition::X, "."), c.xLine) << c.name;
    else
      EXPECT_EQ(t.error().message.substr(0, c.xLine.size()), c.xLine) << c.name;
  }
}

TEST(TrialImportTest, SecondsAndSkippedLineNotes) {
  const TrialImport seconds = Must(ImportTrialTable(
      "subj,cond,rt\ns1,X,0.452\ns1,Y,0.5\ns1,XY,0.4\ns1,X,0.45\n", Columns(), "t", Regional{}));
  // The median runs over all conditions together: 0.4, 0.45, 0.452 and 0.5 give (0.45 + 0.452) / 2
  // = 0.451.
  EXPECT_EQ(SecondsWarning(seconds, "."),
            "The RTs look like seconds (median 0.451); add -rtunit s.");
  EXPECT_EQ(SecondsWarning(Must(ImportTrialTable(Trials(), Columns(), "t", Regional{})), "."), "");
  // The median of an even count between an RT below 10 and one above it.
  const struct {
    const char* rts;  // X, Y, XY, then one more X when there is a fourth
    const char* warning;
  } medians[] = {
      {"1 2 12 50", "The RTs look like seconds (median 7.000); add -rtunit s."},
      {"1 2 18 50", ""},
      {"1 2 3", "The RTs look like seconds (median 2.000); add -rtunit s."},
      {"1 20 30", ""},
  };
  for (const auto& m : medians) {
    std::string table = "subj,cond,rt\n";
    // The first three RTs give the subject one trial in each condition, which the import requires.
    // The array has four entries, so a case may list at most four RTs.
    const char* conds[] = {"X", "Y", "XY", "X"};
    std::istringstream rts(m.rts);
    std::string rt;
    for (int k = 0; rts >> rt; ++k) table += std::string("s1,") + conds[k] + "," + rt + "\n";
    EXPECT_EQ(SecondsWarning(Must(ImportTrialTable(table, Columns(), "t", Regional{})), "."),
              m.warning)
        << m.rts;
  }
  const TrialImport edat = Must(ImportTrialTable("path\nsubj;cond;rt\ns1;X;1\ns1;Y;1\ns1;XY;1\n",
                                                 Columns(), "e.txt", Regional{}));
  EXPECT_EQ(SkippedLineNote(edat, "e.txt"),
            "Line 1 of \"e.txt\" is not a header row (none of the delimiters of line 2) and was "
            "skipped; -skiprows 0 reads it as the header.");
}

TEST(TrialImportTest, FewTrialsWarning) {
  // An empty string means there is nothing to warn about, so callers can test the text itself.
  EXPECT_EQ(FewTrialsWarning(0), "");
  EXPECT_EQ(FewTrialsWarning(1),
            "1 subject has fewer than 20 trials in a condition: percentile estimates are biased "
            "with few trials.");
  EXPECT_EQ(FewTrialsWarning(3).substr(0, 17), "3 subjects have f");
}

TEST(TrialImportTest, HeaderAndDistinctValues) {
  const std::string bytes = Trials("s3,catch,1,1\nsubj,cond,rt,ok\n");
  const TableText table = ReadTableText(bytes);
  EXPECT_EQ(TableHeader(table), (std::vector<std::string>{"subj", "cond", "rt", "ok"}));
  // Values come in the order they first appear, each once. The repeated header at the end adds no
  // value "cond", just as it adds no subject in an import.
  EXPECT_EQ(DistinctValues(table, "cond"), (std::vector<std::string>{"X", "Y", "XY", "catch"}));
  // The limit ends the list after the first two distinct values. An unknown column, checked below,
  // gives an empty list rather than an error.
  EXPECT_EQ(DistinctValues(table, "cond", 2), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(DistinctValues(table, "nope").empty());
}

}  // namespace
}  // namespace quellon

namespace quellon {
namespace {

// Catch trials (-catch): a row with an RT is a fast guess, one with an omission value no
// response; both count; the filters apply to them as to the other rows; omissions of X, Y and
// XY are counted per condition; the study carries all of it to the analysis.
TEST(TrialImportTest, CatchTrialsAndOmissions) {
  // The `correct` column marks a catch trial with a response as 0 and one without as 1, which the
  // accuracy filter at the end of the test depends on.
  const std::string table =
      "subj,cond,rt,correct\n"
      "s1,X,300,1\ns1,X,,1\ns1,Y,310,1\ns1,XY,290,1\ns1,XY,NA,1\n"
      "s1,C,,1\ns1,C,180,0\ns1,C,None,1\ns1,C,220,0\n";
  ImportSettings settings = Columns();
  settings.catchValue = "C";
  const TrialImport t = Must(ImportTrialTable(table, settings, "t.csv", Regional{}));
  const ImportCounts& counts = t.subjects[0].counts;
  // Of the four C rows, 180 and 220 are responses, while the empty cell and None are not. Rows of
  // the catch condition no longer count as other conditions.
  EXPECT_EQ(counts.catchTrials, 4);
  EXPECT_EQ(counts.catchResponses, 2);
  EXPECT_EQ(counts.otherConditions, 0);
  EXPECT_EQ(t.subjects[0].catchRts, (std::vector<double>{180, 220}));
  // The entries are X, Y and XY: one empty X cell and one NA in XY. Omissions in catch trials are
  // not among them.
  EXPECT_EQ(t.subjects[0].omittedBy, (std::array<long long, 3>{1, 0, 1}));
  const Study study = t.ToStudy();
  EXPECT_EQ(study.subjects[0].catchTrials.rts, (std::vector<double>{180, 220}));
  // The study stores catch omissions rather than the number of catch trials: 4 trials less 2
  // responses leave 2.
  EXPECT_EQ(study.subjects[0].catchTrials.omissions, 2);
  EXPECT_EQ(study.subjects[0].xy.omissions, 1);
  // With at least one response among the catch trials there is no warning.
  EXPECT_EQ(CatchTrialsWarning(t, settings), "");
  // Without -catch the rows are other conditions, as before.
  const TrialImport plain = Must(ImportTrialTable(table, Columns(), "t.csv", Regional{}));
  EXPECT_EQ(plain.subjects[0].counts.otherConditions, 4);
  EXPECT_EQ(plain.subjects[0].counts.catchTrials, 0);
  // An accuracy filter removes exactly the guesses: the warning says so.
  settings.keep.push_back({"correct", "1"});
  // `settings` still holds the catch value, so both options apply. The filter removes the rows
  // with 180 and 220 and keeps the two without a response, leaving 2 catch trials and 0 responses,
  // which is what triggers the warning.
  const TrialImport filtered = Must(ImportTrialTable(table, settings, "t.csv", Regional{}));
  EXPECT_EQ(filtered.subjects[0].counts.catchTrials, 2);
  EXPECT_EQ(filtered.subjects[0].counts.catchResponses, 0);
  EXPECT_EQ(CatchTrialsWarning(filtered, settings),
            "Catch trials (condition \"C\"): 2 kept, none with a response, so fast guesses "
            "cannot be corrected for. An accuracy filter (-keep correct 1) often removes exactly "
            "these rows: a response in a catch trial is an error.");
}

}  // namespace
}  // namespace quellon
