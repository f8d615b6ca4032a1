// Workbooks and JSON files read as tables, and files of other kinds refused by name.
#include <gtest/gtest.h>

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

#include "quellon/table_formats.h"
#include "quellon/trial_table.h"

namespace quellon {
namespace {

// Turns JSON text and workbook bytes into tab-separated tables, directly and through
// ImportTrialTable, and checks the exact text or the exact refusal. ErrorOf runs a callable and
// hands back the message of the TableError it throws. The workbook tests are compiled only when
// QUELLON_WORKBOOKS is set: Workbook writes the XML parts by hand, Zip packs them through a
// temporary file, and the tests read the returned bytes whole, with one byte changed or cut short.
// Zip also builds the archives that must be refused.
std::string ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const TableError& e) {
    return e.what();
  }
  return "no error";
}

TEST(JsonTableTest, ArraysOfObjectsAsTables) {
  // Keys in the order they first appear, null and missing keys empty, nested values as their
  // JSON text, cells with tabs, line breaks and quotes quoted.
  const std::string json =
      R"([{"subject":"a","rt":452.5,"ok":true},)"
      R"( {"subject":"a","rt":null,"stimulus":"<p>\"x\"\tand\ny</p>","timing":{"lag":[1,2]}},)"
      R"( {"rt":1e3,"subject":"b"}])";
  // The first object sets subject, rt and ok, and the second adds stimulus and timing. The third
  // names rt before subject, yet its values land in the established columns. The number 1e3 is
  // written as 1000.0, and quotes inside a quoted cell are doubled.
  EXPECT_EQ(JsonTableText(json, "t.json"),
            "subject\trt\tok\tstimulus\ttiming\n"
            "a\t452.5\ttrue\t\t\n"
            "a\t\t\t\"<p>\"\"x\"\"\tand\ny</p>\"\t\"{\"\"lag\"\":[1,2]}\"\n"
            "b\t1000.0\t\t\t\n");
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  // The first text is 10 bytes long, so the error is reported at byte 11, just past its end. The
  // other two are valid JSON but not an array of objects.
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
    EXPECT_EQ(ErrorOf([&] { JsonTableText(c.json, "t.json"); }), c.message) << c.name;
}

TEST(JsonTableTest, ImportedAsATrialTable) {
  ImportSettings s;
  s.subjectColumn = "subject";
  s.conditionColumn = "condition";
  s.rtColumn = "rt";
  // The JSON value true is compared as the text "true". The instructions object has no such key
  // and the first Y object holds false, so both drop out and 430 is the only Y time.
  s.keep = {{"correct", "true"}};
  const std::string json = R"([{"rt":5012,"trial_type":"instructions","subject":"k2"},)"
                           R"({"rt":452.1,"subject":"k2","condition":"X","correct":true},)"
                           R"({"rt":null,"subject":"k2","condition":"Y","correct":false},)"
                           R"({"rt":430,"subject":"k2","condition":"Y","correct":true},)"
                           R"({"rt":380.25,"subject":"k2","condition":"XY","correct":true}])";
  const TrialImport t = ImportTrialTable(json, s, "data/k2.json", Regional{});
  EXPECT_EQ(t.DataText(), "452.1\r\n430\r\n380.25\r\n");
  EXPECT_EQ(t.encoding, "JSON");
  // A text table whose header starts with "[" is read as text; a .json file that is not
  // JSON is an error.
  s.keep.clear();
  // The name ends in .csv, so a leading bracket alone must not make the text JSON. The settings
  // are built in place because this header's subject column is "[subject]", brackets included.
  EXPECT_EQ(ImportTrialTable(
                "[subject],condition,rt\nk,X,1\nk,Y,2\nk,XY,3\n",
                [] {
                  ImportSettings b;
                  b.subjectColumn = "[subject]";
                  b.conditionColumn = "condition";
                  b.rtColumn = "rt";
                  return b;
                }(),
                "t.csv", Regional{})
                .DataText(),
            "1\r\n2\r\n3\r\n");
  // Here the name decides: text that would do as a CSV header fails as JSON at its first byte.
  EXPECT_EQ(ErrorOf([&] { ImportTrialTable("subject,condition,rt\n", s, "t.json", Regional{}); }),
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
  // The one cell of Info is shared string 3, which is quoted because it contains a tab.
  EXPECT_EQ(WorkbookTableText(book, "b.xlsx", ""), "\"a\tb\"\n");
  // Row 2 is empty, so row 3 is line 3; numbers as stored; cell B4 is empty.
  EXPECT_EQ(WorkbookTableText(book, "b.xlsx", "Trials"),
            "subject\tcondition\trt\tok\n\nP & 1\tX\t0.45670000000000005\tTRUE\n"
            "P & 1\t\t1E-3\t\t#N/A\n");
  EXPECT_EQ(ErrorOf([&] { WorkbookTableText(book, "b.xlsx", "Data"); }),
            "The workbook \"b.xlsx\" has no sheet \"Data\". Its sheets: \"Info\", \"Trials\".");
  // No value means that the bytes are not of a refused kind, although a workbook is itself a zip
  // archive.
  EXPECT_EQ(UnreadableKind(book), std::nullopt);
  EXPECT_EQ(WorkbookSheetNames(book, "b.xlsx"), (std::vector<std::string>{"Info", "Trials"}));
  // Through the importer, with -sheet.
  ImportSettings s;
  s.subjectColumn = "subject";
  s.conditionColumn = "condition";
  s.rtColumn = "rt";
  s.rtUnit = RtUnit::Seconds;
  s.sheet = "Trials";
  s.conditionValues = {"X", "Y", ""};
  // Neither data row has condition Y, so getting this message shows that the sheet was found and
  // its rows were read.
  EXPECT_EQ(ErrorOf([&] { ImportTrialTable(book, s, "b.xlsx", Regional{}); }),
            "Subject 1 (\"P & 1\") has no trials in condition Y (\"Y\") after filtering.");
}

TEST(WorkbookTest, DamagedWorkbooks) {
  std::string book = Workbook();
  // A byte of the sheet's packed data changed: its checksum no longer holds.
  const std::size_t at = book.find("xl/worksheets/trials.xml") + 30;
  // XOR with a nonzero value changes the byte whatever it was before.
  book[at] = static_cast<char>(book[at] ^ 0x55);
  EXPECT_EQ(ErrorOf([&] { WorkbookTableText(book, "b.xlsx", "Trials"); }),
            "The workbook \"b.xlsx\" is damaged: its part \"xl/worksheets/trials.xml\" cannot be "
            "read. Open it in Excel and save it again, or save it as CSV.");
  // The directory at the archive's end is cut off. Only the fact of an error is checked here, not
  // its wording.
  const std::string truncated = Workbook().substr(0, 200);
  EXPECT_NE(ErrorOf([&] { WorkbookTableText(truncated, "b.xlsx", ""); }), "no error");
}

TEST(WorkbookTest, OtherFilesAreNamedAndRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string kind;
  };
  // Archives are told apart by their parts, and one with no telling part is just "a zip archive".
  // The HTML case has a byte order mark and blanks before its doctype, which must not hide it.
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
  // None of the cases has these columns, so the expected message also shows that the kind is
  // checked before a header is looked for.
  ImportSettings s;
  s.subjectColumn = "s";
  s.conditionColumn = "c";
  s.rtColumn = "r";
  for (const Case& c : cases) {
    // The fallback text makes an unrecognised file a readable mismatch instead of an access to an
    // empty optional.
    EXPECT_EQ(UnreadableKind(c.bytes).value_or("a table"), c.kind) << c.name;
    EXPECT_EQ(ErrorOf([&] { ImportTrialTable(c.bytes, s, "f", Regional{}); }),
              "\"f\" is " + c.kind + ", not a table Quellon reads: save it as CSV.")
        << c.name;
  }
}

#endif

}  // namespace
}  // namespace quellon
