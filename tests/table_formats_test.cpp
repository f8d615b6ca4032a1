// Workbooks and JSON files read as tables, and files of other kinds refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#if QUELLON_WORKBOOKS
#include <minizip/zip.h>
#endif

#include "outcome_checks.h"
#include "quellon/table_formats.h"
#include "quellon/trial_table.h"

namespace quellon {
namespace {

using testing::ErrorText;
using testing::Must;

TEST(JsonTableTest, ArraysOfObjectsAsTables) {
  // Keys in the order they first appear, null and missing keys empty (a row ends with its
  // last cell), nested values as their JSON text, cells with tabs, line breaks and quotes
  // quoted.
  const std::string json =
      R"([{"subject":"a","rt":452.5,"ok":true},)"
      R"( {"subject":"a","rt":null,"stimulus":"<p>\"x\"\tand\ny</p>","timing":{"lag":[1,2]}},)"
      R"( {"rt":1e3,"subject":"b"}])";
  EXPECT_EQ(Must(JsonTableText(json, "t.json")),
            "subject\trt\tok\tstimulus\ttiming\n"
            "a\t452.5\ttrue\n"
            "a\t\t\t\"<p>\"\"x\"\"\tand\ny</p>\"\t\"{\"\"lag\"\":[1,2]}\"\n"
            "b\t1000.0\n");
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[{\"rt\": 45",
       "The JSON file \"t.json\" cannot be read: it is not valid JSON (byte 11)."},
      {"an object", "{\"trials\": []}",
       "The JSON file \"t.json\" is not a table: it must hold an array of objects, one per "
       "trial (as jsPsych's data.get().json() writes)."},
      {"an array of numbers", "[1, 2]",
       "The JSON file \"t.json\" is not a table: it must hold an array of objects, one per "
       "trial (as jsPsych's data.get().json() writes)."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorText(JsonTableText(c.json, "t.json")), c.message) << c.name;
}

// Rows of a table as the import reads them (each row's fields up to its last one), by index;
// `count` receives how many rows there are.
std::vector<std::vector<std::string>> RowsOf(const TableText& table,
                                             const std::vector<std::size_t>& wanted,
                                             std::size_t* count = nullptr) {
  TableReader reader(table);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string_view> fields;
  std::size_t n = 0;
  for (; reader.Next(fields); ++n)
    if (std::find(wanted.begin(), wanted.end(), n) != wanted.end())
      rows.emplace_back(fields.begin(), fields.end());
  if (count != nullptr) *count = n;
  return rows;
}

TEST(JsonTableTest, HostileFilesAreRefusedByName) {
  // Nesting deeper than any trial table's (the cell's text was written by recursion, and
  // 80 000 levels ended the process); 98 levels in a cell, 100 in the file, are read.
  const auto nested = [](int depth) {
    return R"([{"rt":1},{"rt":2,"response":)" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}]";
  };
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"80 000 levels", nested(80000),
       "The JSON file \"t.json\" nests arrays or objects more than 100 deep in row 3, column "
       "\"response\": a cell of a trial table holds a value, not nested data."},
      {"99 levels in a cell", nested(99),
       "The JSON file \"t.json\" nests arrays or objects more than 100 deep in row 3, column "
       "\"response\": a cell of a trial table holds a value, not nested data."},
      {"a key twice in a row", R"([{"rt":1},{"rt":2,"subject":"a","rt":3}])",
       "The JSON file \"t.json\" has the key \"rt\" twice in row 3: which of its values is meant "
       "cannot be told."},
      {"a key twice in a cell's object", R"([{"rt":1,"timing":{"lag":1,"lag":2}}])",
       "The JSON file \"t.json\" has the key \"lag\" twice in an object in row 2, column "
       "\"timing\": which of its values is meant cannot be told."},
      {"a number beyond a double", R"([{"rt":1e999}])",
       "The JSON file \"t.json\" cannot be read: the number \"1e999\" at byte 12 is beyond the "
       "range of numbers."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorText(JsonTableText(c.json, "t.json")), c.message) << c.name;
  const std::string ninetyEight = Must(JsonTableText(nested(98), "t.json"));
  EXPECT_NE(ninetyEight.find("[[[]]]"), std::string::npos);

  // One object of more keys than a table has columns, refused at once (the keys are looked up
  // by hash: a linear look-up took minutes).
  std::string wide = "[{";
  for (int k = 0; k <= 100000; ++k) wide += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":1";
  wide += "}]";
  EXPECT_EQ(ErrorText(JsonTableText(wide, "t.json")),
            "The JSON file \"t.json\" has more than 100000 different keys: a table has at most "
            "100000 columns.");
}

TEST(JsonTableTest, SparseRowsCostWhatTheirCellsCost) {
  // Each row brings a key of its own: padded to every key, the text grew with rows times
  // keys (25 million tabs here); as runs of empty cells it grows with the file.
  std::string json = "[";
  for (int i = 0; i < 5000; ++i)
    json +=
        std::string(i ? "," : "") + "{\"k" + std::to_string(i) + "\":" + std::to_string(i) + "}";
  json += "]";
  EXPECT_LT(Must(JsonTableText(json, "t.json")).size(), 2 * json.size());
  std::size_t count = 0;
  const std::vector<std::vector<std::string>> rows =
      RowsOf(Must(ReadAnyTable(json, "t.json", "", GuessSkipRows)), {0, 4322}, &count);
  EXPECT_EQ(count, 5001u);
  ASSERT_EQ(rows[0].size(), 5000u);
  EXPECT_EQ(rows[0][4321], "k4321");
  ASSERT_EQ(rows[1].size(), 4322u);
  EXPECT_EQ(rows[1][4321], "4321");
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ""), 4321);
  // A cell that holds the byte runs start with is a cell like any other.
  EXPECT_EQ(
      RowsOf(Must(ReadAnyTable(R"([{"a":"\u001e5","b":1}])", "t.json", "", GuessSkipRows)), {1})[0],
      (std::vector<std::string>{"\x1E\x35", "1"}));
}

TEST(JsonTableTest, ImportedAsATrialTable) {
  ImportSettings s;
  s.subjectColumn = "subject";
  s.conditionColumn = "condition";
  s.rtColumn = "rt";
  s.keep = {{"correct", "true"}};
  const std::string json = R"([{"rt":5012,"trial_type":"instructions","subject":"k2"},)"
                           R"({"rt":452.1,"subject":"k2","condition":"X","correct":true},)"
                           R"({"rt":null,"subject":"k2","condition":"Y","correct":false},)"
                           R"({"rt":430,"subject":"k2","condition":"Y","correct":true},)"
                           R"({"rt":380.25,"subject":"k2","condition":"XY","correct":true}])";
  const TrialImport t = Must(ImportTrialTable(json, s, "data/k2.json", Regional{}));
  EXPECT_EQ(t.DataText(), "452.1\r\n430\r\n380.25\r\n");
  EXPECT_EQ(t.encoding, "JSON");
  // A text table whose header starts with "[" is read as text; a .json file that is not
  // JSON is an error.
  s.keep.clear();
  EXPECT_EQ(Must(ImportTrialTable(
                     "[subject],condition,rt\nk,X,1\nk,Y,2\nk,XY,3\n",
                     [] {
                       ImportSettings b;
                       b.subjectColumn = "[subject]";
                       b.conditionColumn = "condition";
                       b.rtColumn = "rt";
                       return b;
                     }(),
                     "t.csv", Regional{}))
                .DataText(),
            "1\r\n2\r\n3\r\n");
  EXPECT_EQ(ErrorText(ImportTrialTable("subject,condition,rt\n", s, "t.json", Regional{})),
            "The JSON file \"t.json\" cannot be read: it is not valid JSON (byte 1).");
}

#if QUELLON_WORKBOOKS

// A zip archive of the parts, written with minizip as Excel's own archives are.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  // minizip is given a file name to write to, so the archive goes through the disk before its
  // bytes are returned. The process id keeps parallel test processes apart.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quellon-zip-" + std::to_string(::getpid()) + ".zip"))
                               .string();
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, data] : parts) {
    zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the archive's central directory, so it must come before the file is read back.
  zipClose(zip, nullptr);
  // Binary mode keeps the packed bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

// A workbook as Excel writes one: shared strings (one in rich text runs, one with a phonetic
// reading), a second sheet chosen by name through an absolute target, element names with a
// namespace prefix, sparse cells and rows.
std::string Workbook() {
  // A sheet's name leads to its part in two steps: the r:id here is looked up among the
  // relationships, whose target names the part.
  const std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="Info" sheetId="1" r:id="rId1"/>)"
      R"(<sheet name="Trials" sheetId="2" r:id="rId2"/></sheets></workbook>)";
  // The first target is relative to the xl folder and the second starts at the archive's root;
  // both must lead to a part under xl/worksheets.
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" Type="x"/>)"
      R"(<Relationship Id="rId2" Target="/xl/worksheets/trials.xml" Type="x"/></Relationships>)";
  // Cells refer to these strings by position from 0: 0 is "subject", 1 is "condition" joined from
  // two runs, 2 is "P & 1" without its phonetic reading, and 3 holds a tab.
  const std::string strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4">)"
      R"(<si><t>subject</t></si><si><r><t>cond</t></r><r><rPr><b/></rPr><t>ition</t></r></si>)"
      R"(<si><t xml:space="preserve">P &amp; 1</t><rPh sb="0" eb="1"><t>ピー</t></rPh></si>)"
      R"(<si><t>a	b</t></si></sst>)";
  const std::string info =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<sheetData><row r="1"><c r="A1" t="s"><v>3</v></c></row></sheetData></worksheet>)";
  // The cells cover shared, inline and plain strings, a boolean, an error and untyped numbers. Row
  // 2 and cells B4 and D4 are left out, so positions must come from the r attributes and not from
  // counting elements.
  const std::string trials =
      R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<x:sheetData><x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c>)"
      R"(<x:c r="C1" t="inlineStr"><x:is><x:t>rt</x:t></x:is></x:c><x:c r="D1" t="inlineStr"><x:is><x:t>ok</x:t></x:is></x:c></x:row>)"
      R"(<x:row r="3"><x:c r="A3" t="s"><x:v>2</x:v></x:c><x:c r="B3" t="str"><x:v>X</x:v></x:c>)"
      R"(<x:c r="C3"><x:v>0.45670000000000005</x:v></x:c><x:c r="D3" t="b"><x:v>1</x:v></x:c></x:row>)"
      R"(<x:row r="4"><x:c r="A4" t="s"><x:v>2</x:v></x:c><x:c r="C4" s="1"><x:v>1E-3</x:v></x:c>)"
      R"(<x:c r="E4" t="e"><x:v>#N/A</x:v></x:c></x:row></x:sheetData></x:worksheet>)";
  return Zip({{"[Content_Types].xml", "<Types/>"},
              {"xl/workbook.xml", workbook},
              {"xl/_rels/workbook.xml.rels", rels},
              {"xl/sharedStrings.xml", strings},
              {"xl/worksheets/sheet1.xml", info},
              {"xl/worksheets/trials.xml", trials}});
}

TEST(WorkbookTest, SheetsAsTables) {
  const std::string book = Workbook();
  EXPECT_EQ(Must(WorkbookTableText(book, "b.xlsx", "")), "\"a\tb\"\n");
  // Row 2 is empty, so row 3 is line 3; numbers as stored; cell B4 is empty.
  EXPECT_EQ(Must(WorkbookTableText(book, "b.xlsx", "Trials")),
            "subject\tcondition\trt\tok\n\nP & 1\tX\t0.45670000000000005\tTRUE\n"
            "P & 1\t\t1E-3\t\t#N/A\n");
  EXPECT_EQ(ErrorText(WorkbookTableText(book, "b.xlsx", "Data")),
            "The workbook \"b.xlsx\" has no sheet \"Data\". Its sheets: \"Info\", \"Trials\".");
  EXPECT_EQ(UnreadableKind(book), std::nullopt);
  EXPECT_EQ(Must(WorkbookSheetNames(book, "b.xlsx")), (std::vector<std::string>{"Info", "Trials"}));
  // Through the importer, with -sheet.
  ImportSettings s;
  s.subjectColumn = "subject";
  s.conditionColumn = "condition";
  s.rtColumn = "rt";
  s.rtUnit = RtUnit::Seconds;
  s.sheet = "Trials";
  s.conditionValues = {"X", "Y", ""};
  EXPECT_EQ(ErrorText(ImportTrialTable(book, s, "b.xlsx", Regional{})),
            "Subject 1 (\"P & 1\") has no trials in condition Y (\"Y\") after filtering.");
}

TEST(WorkbookTest, DamagedWorkbooks) {
  std::string book = Workbook();
  // A byte of the sheet's packed data changed: its checksum no longer holds.
  const std::size_t at = book.find("xl/worksheets/trials.xml") + 30;
  book[at] = static_cast<char>(book[at] ^ 0x55);
  EXPECT_EQ(ErrorText(WorkbookTableText(book, "b.xlsx", "Trials")),
            "The workbook \"b.xlsx\" is damaged: its part \"xl/worksheets/trials.xml\" cannot be "
            "read. Open it in Excel and save it again, or save it as CSV.");
  const std::string truncated = Workbook().substr(0, 200);
  EXPECT_NE(ErrorText(WorkbookTableText(truncated, "b.xlsx", "")), "no error");
}

// A workbook of one sheet whose sheetData is `rows`, with shared strings when given.
std::string OneSheetBook(const std::string& rows, const std::string& strings = "") {
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml",
       R"(<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
  if (!strings.empty()) parts.emplace_back("xl/sharedStrings.xml", "<sst>" + strings + "</sst>");
  return Zip(parts);
}

TEST(WorkbookTest, BombsAreRefusedAndSparseSheetsStaySmall) {
  const std::string header = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>rt</t></is></c></row>)";
  // A sheet that unpacks to far more than 100 times its packed size (here 8 MB of one cell's
  // text: the whole part was unpacked into memory, and gigabytes of it took gigabytes).
  const std::string inflated = OneSheetBook(header + R"(<row r="2"><c r="A2"><v>)" +
                                            std::string(8 << 20, '7') + "</v></c></row>");
  EXPECT_LT(inflated.size(), 100000u);
  EXPECT_EQ(ErrorText(WorkbookTableText(inflated, "b.xlsx", "")),
            "The workbook \"b.xlsx\" looks like a decompression bomb: its part "
            "\"xl/worksheets/sheet1.xml\" unpacks to more than 100 times its packed size. If it "
            "is a real workbook, save it as CSV.");

  // Cells far to the right (column XFD, the last): the empty cells before them cost nothing
  // (each row was 16 383 tabs).
  std::string far = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>rt</t></is></c>)"
                    R"(<c r="XFD1" t="inlineStr"><is><t>last</t></is></c></row>)";
  for (int r = 2; r <= 2001; ++r)
    far += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>" +
           std::to_string(r) + "</v></c></row>";
  const std::string farBook = OneSheetBook(far);
  EXPECT_LT(Must(WorkbookTableText(farBook, "b.xlsx", "")).size(), 40000u);
  std::size_t count = 0;
  const std::vector<std::vector<std::string>> rows =
      RowsOf(Must(ReadAnyTable(farBook, "b.xlsx", "", GuessSkipRows)), {0, 1999}, &count);
  EXPECT_EQ(count, 2001u);
  ASSERT_EQ(rows[0].size(), 16384u);
  EXPECT_EQ(rows[0][16383], "last");
  ASSERT_EQ(rows[1].size(), 16384u);
  EXPECT_EQ(rows[1][16383], "2000");
  EXPECT_EQ(rows[1][0], "");

  // More text than the memory a file of its size may take: the cells' text, and the shared
  // strings (which were read whole before the sheet).
  std::string many = header;
  for (int r = 2; r < 2000; ++r)
    many +=
        "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r * 7919) + "</v></c></row>";
  EXPECT_EQ(ErrorText(WorkbookTableText(OneSheetBook(many), "b.xlsx", "", 4096)),
            "The workbook \"b.xlsx\" looks like a decompression bomb: its cells take more than 1 "
            "MB, more than the memory a table of its size may take (twice its size plus 50 MB). "
            "If it is a real workbook, save it as CSV.");
  std::string strings;
  for (int k = 0; k < 2000; ++k) strings += "<si><t>s" + std::to_string(k * 7919) + "</t></si>";
  EXPECT_EQ(ErrorText(WorkbookTableText(OneSheetBook(header, strings), "b.xlsx", "", 4096)),
            "The workbook \"b.xlsx\" looks like a decompression bomb: its cells take more than 1 "
            "MB, more than the memory a table of its size may take (twice its size plus 50 MB). "
            "If it is a real workbook, save it as CSV.");
  EXPECT_TRUE(WorkbookTableText(OneSheetBook(many, strings), "b.xlsx", "").ok());

  // A workbook cut short, as an interrupted download leaves it: damaged or incomplete, not
  // "a zip archive".
  const std::string book = Workbook();
  ImportSettings s;
  s.subjectColumn = "s";
  s.conditionColumn = "c";
  s.rtColumn = "r";
  EXPECT_EQ(
      ErrorText(ImportTrialTable(book.substr(0, book.size() * 2 / 3), s, "b.xlsx", Regional{})),
      "The workbook \"b.xlsx\" is damaged or incomplete: the directory of its parts, at the "
      "end of the file, is missing or broken (as when a download or a copy is cut short). "
      "Open it in Excel and save it again, or save it as CSV.");
}

TEST(WorkbookTest, OtherFilesAreNamedAndRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {"old Excel", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest",
       "an Excel workbook in the old binary format (.xls)"},
      {"OpenDocument",
       Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
            {"content.xml", "<x/>"}}),
       "an OpenDocument spreadsheet (.ods)"},
      {"Word", Zip({{"word/document.xml", "<x/>"}}), "a Word document (.docx)"},
      {"another zip", Zip({{"data.csv", "a,b\n"}}), "a zip archive"},
      {"PDF", "%PDF-1.7\n...", "a PDF file"},
      {"HTML", "\xEF\xBB\xBF\n  <!DOCTYPE html><html><table>", "an HTML page"},
  };
  ImportSettings s;
  s.subjectColumn = "s";
  s.conditionColumn = "c";
  s.rtColumn = "r";
  for (const Case& c : cases) {
    EXPECT_EQ(UnreadableKind(c.bytes).value_or("a table"), c.kind) << c.name;
    EXPECT_EQ(ErrorText(ImportTrialTable(c.bytes, s, "f", Regional{})),
              "\"f\" is " + c.kind + ", not a table Quellon reads: save it as CSV.")
        << c.name;
  }
}

#endif

}  // namespace
}  // namespace quellon
