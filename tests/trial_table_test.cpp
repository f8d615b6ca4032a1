#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/trial_import.h"
#include "engine/trial_table.h"

namespace quellon {
namespace {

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
  };
  for (const Case& c : cases) {
    std::vector<long long> rows;
    EXPECT_EQ(ReadAll(c.text, &rows), c.records) << c.name;
    EXPECT_EQ(rows, c.rows) << c.name;
  }
  try {
    ReadAll("a,b\n1,2\n3,\"open\n4,5\n");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_STREQ(e.what(), "Row 3: a quoted field is not closed.");
  }
}

TEST(TableReaderTest, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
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
}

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

std::string ErrorOf(std::string_view table, const ImportSettings& settings) {
  try {
    ImportTrialTable(table, settings, "t.csv", Regional{});
  } catch (const TableError& e) {
    return e.what();
  }
  return "no error";
}

TEST(TrialImportTest, ThreeLinesPerSubjectInTheOrderOfTheirFirstRow) {
  const TrialImport t = ImportTrialTable(
      Trials("s2,X,321.5,1\ns1,catch,100,1\ns1,X,NA,1\ns1,Y,,1\n"), Columns(), "t.csv", Regional{});
  ASSERT_EQ(t.subjects.size(), 2u);
  EXPECT_EQ(t.Labels(), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(t.DataText(), "300\r\n310\r\n280\r\n320 321.5\r\n330\r\n250\r\n");
  EXPECT_EQ(t.subjects[0].counts.otherConditions, 1);
  EXPECT_EQ(t.subjects[0].counts.omitted, 2);
  EXPECT_EQ(t.subjects[1].counts.kept[CondX], 2);
  EXPECT_EQ(t.FewTrialSubjects(), 2);
  EXPECT_EQ(t.Total().kept[CondXY], 2);
}

TEST(TrialImportTest, RtValues) {
  struct Case {
    const char* name;
    std::string table;
    bool seconds;
    std::string xLine;  // subject 1's X line
    long long omitted;
  };
  const std::string head = "subj;cond;rt\ns1;Y;300\ns1;XY;300\n";
  const std::vector<Case> cases = {
      {"period decimals", head + "s1;X;250.25\n", false, "250.25", 0},
      {"comma decimals where the delimiter is not a comma", head + "s1;X;250,25\n", false, "250.25",
       0},
      {"seconds move the decimal point exactly", head + "s1;X;0.4567\n", true, "456.7", 0},
      {"seconds with an exponent", head + "s1;X;4.567e-1\n", true, "456.7", 0},
      {"seconds with a decimal comma", head + "s1;X;0,3\n", true, "300", 0},
      {"omission words in any case",
       head + "s1;X;NA\ns1;X;nan\ns1;X;None\ns1;X;NULL\ns1;X;inf\ns1;X;-Inf\ns1;X; \ns1;X;7\n",
       false, "7", 7},
      {"a negative exponent and sign", head + "s1;X;-2.5E2\n", false, "-250", 0},
  };
  for (const Case& c : cases) {
    ImportSettings s = Columns();
    s.rtInSeconds = c.seconds;
    const TrialImport t = ImportTrialTable(c.table, s, "t.csv", Regional{});
    EXPECT_EQ(t.subjects[0].lines[CondX], c.xLine) << c.name;
    EXPECT_EQ(t.subjects[0].counts.omitted, c.omitted) << c.name;
  }
  // The data lines use the regional decimal separator, so the analysis reads them back.
  Regional comma;
  comma.DecimalSeparator = ",";
  comma.ThousandsSeparator = ".";
  EXPECT_EQ(ImportTrialTable(head + "s1;X;250.25\n", Columns(), "t", comma).subjects[0].lines[0],
            "250,25");
  // A comma is the delimiter in a comma table, so "250,25" there is two cells: 250 and 25.
  EXPECT_EQ(
      ImportTrialTable("subj,cond,rt\ns1,X,250,25\ns1,Y,1\ns1,XY,2\n", Columns(), "t", Regional{})
          .subjects[0]
          .lines[0],
      "250");
}

TEST(TrialImportTest, FiltersRangeAndConditions) {
  ImportSettings s = Columns();
  s.conditionValues = {"a", "b", "ab"};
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
  const TrialImport t = ImportTrialTable(table, s, "t.csv", Regional{});
  const ImportCounts& c = t.subjects[0].counts;
  EXPECT_EQ(t.subjects[0].lines[CondX], "100");
  EXPECT_EQ(t.subjects[0].lines[CondY], "1000");
  EXPECT_EQ(c.outsideRange, 2);
  EXPECT_EQ(c.filtered, 2);
  EXPECT_EQ(c.otherConditions, 1);
  EXPECT_EQ(t.Total().filtered, 3) << "the row without a subject counts in the total";
}

TEST(TrialImportTest, Errors) {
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
  const std::vector<Case> cases = {
      {"column not in the header", Trials(), missing,
       "Column \"response_time\" not found in the header of \"t.csv\". Its columns: \"subj\", "
       "\"cond\", \"rt\", \"ok\"."},
      {"filter column not in the header", Trials(), keepMissing,
       "Column \"correct\" not found in the header of \"t.csv\". Its columns: \"subj\", \"cond\", "
       "\"rt\", \"ok\"."},
      {"RT not a number", Trials("s1,X,fast,1\n"), Columns(),
       "Row 8, column \"rt\": \"fast\" is not a number."},
      {"RT with a thousands separator", Trials("s1,X,\"1,250\",1\n"), Columns(),
       "Row 8, column \"rt\": \"1,250\" is not a number."},
      {"empty subject cell", Trials(",X,300,1\n"), Columns(),
       "Row 8, column \"subj\": the cell is empty."},
      {"empty condition cell", Trials("s1,,300,1\n"), Columns(),
       "Row 8, column \"cond\": the cell is empty."},
      {"a subject without a condition", Trials(), noXY,
       "Subject 1 (\"s1\") has no trials in condition XY (\"Z\") after filtering."},
      {"a subject whose rows are all filtered out", Trials("s3,X,300,0\n"), onlyOk,
       "Subject 3 (\"s3\") has no trials in condition X (\"X\") after filtering."},
      {"header only", "subj,cond,rt\n", Columns(), "The table \"t.csv\" has no trials."},
      {"empty file", "", Columns(), "The table \"t.csv\" is empty."},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.table, c.settings), c.message) << c.name;
  // Rows the filters remove may have empty cells and any RT text.
  EXPECT_EQ(ErrorOf(Trials(",,fast,0\n"), onlyOk), "no error");
}

TEST(TrialImportTest, FewTrialsWarning) {
  EXPECT_EQ(FewTrialsWarning(0), "");
  EXPECT_EQ(FewTrialsWarning(1),
            "1 subject has fewer than 20 trials in a condition: percentile estimates are biased "
            "with few trials.");
  EXPECT_EQ(FewTrialsWarning(3).substr(0, 17), "3 subjects have f");
}

TEST(TrialImportTest, HeaderAndDistinctValues) {
  const std::string table = Trials("s3,catch,1,1\n");
  EXPECT_EQ(TableHeader(table), (std::vector<std::string>{"subj", "cond", "rt", "ok"}));
  EXPECT_EQ(DistinctValues(table, "cond"), (std::vector<std::string>{"X", "Y", "XY", "catch"}));
  EXPECT_EQ(DistinctValues(table, "cond", 2), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(DistinctValues(table, "nope").empty());
}

}  // namespace
}  // namespace quellon
