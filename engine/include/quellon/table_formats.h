/// \file
/// Tables in other formats than delimited text: JSON arrays of trial objects (jsPsych,
/// lab.js) and Excel workbooks, each turned into tab-delimited text the table reader reads;
/// formats that hold no table Quellon reads are named and refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/messages.h"
#include "quellon/table_text.h"

namespace quellon {

/// What the readers of workbooks and JSON files may build from a file's bytes. A run is
/// promised at most twice its data's size plus 50 MB of memory; the bytes are the first of
/// the two, so the text made of them (with a workbook's shared strings) may take their size
/// and 32 MB more (the rest of the 50 MB is the program itself and a text's growth). A file
/// that would make more is refused before it fills the memory.
inline constexpr std::size_t ReadSlackBytes = std::size_t{32} << 20;
inline std::size_t TextBudget(std::size_t fileBytes) {
  return fileBytes + ReadSlackBytes;
}

/// True when the file is JSON by its name (.json) or by its first character ([ or {).
bool LooksLikeJson(std::string_view bytes, std::string_view name);

/// A JSON array of objects as a table: the columns are the keys in the order they first
/// appear, one row per object; null and missing keys are empty cells, strings their text,
/// numbers and booleans their JSON text, nested arrays and objects their JSON text. Runs of
/// empty cells are written as runs (TableText::emptyRuns). The error, naming the file, when
/// it is not valid JSON or not an array of objects, when a key appears twice in an object,
/// when values nest more than 100 deep, when it has more than MaxTableColumns keys, or when
/// its text would be larger than `budget` bytes.
Outcome<std::string> JsonTableText(std::string_view bytes, std::string_view name,
                                   std::size_t budget);
inline Outcome<std::string> JsonTableText(std::string_view bytes, std::string_view name) {
  return JsonTableText(bytes, name, TextBudget(bytes.size()));
}

/// What a file is when it is no table Quellon reads (an old binary Excel workbook, an
/// OpenDocument spreadsheet, another zip archive, a PDF, an HTML page): its name, such as
/// "an OpenDocument spreadsheet (.ods)"; nothing for a table.
std::optional<std::string> UnreadableKind(std::string_view bytes);

/// What a zip archive is when it is no workbook this build reads; nothing for a workbook.
std::optional<std::string> ZipArchiveKind(std::string_view bytes);

/// The message refusing such a file.
std::string UnreadableFileMessage(std::string_view name, const std::string& kind);

/// The first sheet of an Excel workbook (.xlsx), or the sheet named `sheet`, as a table: one
/// line per row of the sheet (so a row's number is its line's), numbers as the workbook holds
/// them (full precision, not as formatted), texts, booleans as TRUE and FALSE, empty cells
/// empty (long runs of them as runs, TableText::emptyRuns). The sheet is read as a stream.
/// The error, naming the file, when the sheet is not there, the file is damaged or
/// incomplete, or it looks like a decompression bomb: a part that unpacks to more than 100
/// times its packed size, or text and shared strings of more than `budget` bytes.
Outcome<std::string> WorkbookTableText(std::string_view bytes, std::string_view name,
                                       const std::string& sheet, std::size_t budget);
inline Outcome<std::string> WorkbookTableText(std::string_view bytes, std::string_view name,
                                              const std::string& sheet) {
  return WorkbookTableText(bytes, name, sheet, TextBudget(bytes.size()));
}

/// The names of a workbook's sheets, in its order. The error, naming the file, when it is
/// damaged or has none.
Outcome<std::vector<std::string>> WorkbookSheetNames(std::string_view bytes, std::string_view name);

/// True when the bytes are a zip archive (an .xlsx workbook is one).
bool IsZipArchive(std::string_view bytes);

/// Reads a file of any table format as a table: a workbook's sheet (`sheet`, empty: its first
/// one), a JSON array, or delimited text. The error for files of other kinds. `budget`, when
/// given, is what the text made of a workbook or JSON file may take (files read together
/// share one): the text's size is taken from it. Without it the file has TextBudget of its own.
Outcome<TableText> ReadAnyTable(std::string_view bytes, std::string_view name,
                                const std::string& sheet, int skipRows,
                                std::size_t* budget = nullptr);

}  // namespace quellon
