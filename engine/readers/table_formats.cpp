/*
 * Decides from a file's content, and for JSON also its name, what it is, and turns it into the
 * text of a table. ReadTable first refuses the kinds that UnreadableKind names, then tries
 * workbook, JSON and plain text in that order. The first two are rewritten as text and charged to
 * a size budget.
 */
#include "quellon/table_formats.h"

#include <algorithm>

#include "core/errors.h"
#include "quellon/message_text.h"
#include "readers/json_table.h"
#include "readers/table_readers.h"

namespace quellon {

bool IsZipArchive(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

std::optional<std::string> UnreadableKind(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    return "an Excel workbook in the old binary format (.xls)";
  if (bytes.substr(0, 5) == "%PDF-") return "a PDF file";
  if (IsZipArchive(bytes)) return ZipArchiveKind(bytes);
  // Looks past a byte-order mark and blanks, but within the first 512 bytes only, so a large text
  // is not scanned.
  std::string_view start = bytes.substr(0, 512);
  if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos) {
    start.remove_prefix(first);
    if (EqualsIgnoringCase(start.substr(0, 14), "<!doctype html") ||
        EqualsIgnoringCase(start.substr(0, 5), "<html"))
      return "an HTML page";
  }
  return std::nullopt;
}

std::string UnreadableFileMessage(std::string_view name, const std::string& kind) {
  return Quoted(name) + " is " + kind + ", not a table Quellon reads: save it as CSV.";
}

TableText ReadTable(std::string_view bytes, std::string_view name, const std::string& sheet,
                    int skipRows, std::size_t* budget) {
  if (const std::optional<std::string> kind = UnreadableKind(bytes))
    throw TableError(UnreadableFileMessage(name, *kind));
  std::size_t own = TextBudget(bytes.size());
  std::size_t& left = budget != nullptr ? *budget : own;
  auto made = [&](std::string text, const char* encoding) {
    // The count is unsigned: 130 bytes against 100 left must give 0, not wrap round. A caller's
    // budget is lowered through the reference, so files sharing it draw on one total.
    left -= std::min(left, text.size());
    TableText table = TableTextFrom(std::move(text), encoding, skipRows);
    table.emptyRuns = true;
    return table;
  };
  if (IsZipArchive(bytes)) return made(WorkbookText(bytes, name, sheet, left), "Excel workbook");
  if (LooksLikeJson(bytes, name)) {
    const bool named =
        name.size() >= 5 && EqualsIgnoringCase(name.substr(name.size() - 5), ".json");
    // A failed attempt costs no budget, as made runs only after JsonText returns.
    try {
      return made(JsonText(bytes, name, left), "JSON");
    } catch (const NotAJsonTable&) {
      // Text that only starts like JSON ("[" in a header) is read as text.
      if (named) throw;
    }
  }
  // UTF-8 text is not copied, so bytes must outlive the returned table.
  return ReadTableText(bytes, skipRows);
}

Outcome<TableText> ReadAnyTable(std::string_view bytes, std::string_view name,
                                const std::string& sheet, int skipRows, std::size_t* budget) {
  return Caught([&] { return ReadTable(bytes, name, sheet, skipRows, budget); }, name);
}

}  // namespace quellon
