// Tables in other formats than delimited text: JSON arrays of trial objects (jsPsych,
// lab.js) and Excel workbooks, each turned into tab-delimited text the table reader reads;
// formats that hold no table Quellon reads are named and refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/table_text.h"

namespace quellon {

// True when the file is JSON by its name (.json) or by its first character ([ or {).
bool LooksLikeJson(std::string_view bytes, std::string_view name);

// A JSON array of objects as a table: the columns are the keys in the order they first
// appear, one row per object; null and missing keys are empty cells, strings their text,
// numbers and booleans their JSON text, nested arrays and objects their JSON text.
// TableError naming the file when it is not valid JSON or not an array of objects.
std::string JsonTableText(std::string_view bytes, std::string_view name);

// What a file is when it is no table Quellon reads (an old binary Excel workbook, an
// OpenDocument spreadsheet, another zip archive, a PDF, an HTML page): its name, such as
// "an OpenDocument spreadsheet (.ods)"; nothing for a table.
std::optional<std::string> UnreadableKind(std::string_view bytes);

// What a zip archive is when it is no workbook this build reads; nothing for a workbook.
std::optional<std::string> ZipArchiveKind(std::string_view bytes);

// The message refusing such a file.
std::string UnreadableFileMessage(std::string_view name, const std::string& kind);

// The first sheet of an Excel workbook (.xlsx), or the sheet named `sheet`, as a table: one
// line per row of the sheet (so a row's number is its line's), numbers as the workbook holds
// them (full precision, not as formatted), texts, booleans as TRUE and FALSE, empty cells
// empty. TableError naming the file when the sheet is not there or the file is damaged.
std::string WorkbookTableText(std::string_view bytes, std::string_view name,
                              const std::string& sheet);

// The names of a workbook's sheets, in its order. TableError naming the file when it is
// damaged or has none.
std::vector<std::string> WorkbookSheetNames(std::string_view bytes, std::string_view name);

// True when the bytes are a zip archive (an .xlsx workbook is one).
bool IsZipArchive(std::string_view bytes);

// Reads a file of any table format as a table: a workbook's sheet (`sheet`, empty: its first
// one), a JSON array, or delimited text. TableError for files of other kinds.
TableText ReadAnyTable(std::string_view bytes, std::string_view name, const std::string& sheet,
                       int skipRows);

}  // namespace quellon
