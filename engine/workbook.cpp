// Excel workbooks (.xlsx): a zip archive (read with zlib's minizip) of XML parts (read with
// expat). The sheet's cells become tab-delimited text, numbers as the workbook stores them
// (full precision, not as formatted), one line per row of the sheet.
#include "quellon/table_formats.h"

#if QUELLON_WORKBOOKS
#include <expat.h>
#include <minizip/unzip.h>
#endif

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "quellon/message_text.h"
#include "tab_cells.h"

namespace quellon {

#if QUELLON_WORKBOOKS

namespace {

// The most bytes one part of a workbook may unpack to: a zip bomb stops here.
constexpr unsigned long long MaxPartBytes = 1ull << 30;

// The archive's bytes as a file for minizip.
struct MemoryFile {
  std::string_view bytes;
  unsigned long pos = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int) {
  static_cast<MemoryFile*>(opaque)->pos = 0;
  return opaque;
}
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  const uLong left = file->pos < file->bytes.size() ? file->bytes.size() - file->pos : 0;
  const uLong n = std::min(size, left);
  std::memcpy(buffer, file->bytes.data() + file->pos, n);
  file->pos += n;
  return n;
}
uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) {
  return 0;
}
long ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<MemoryFile*>(stream)->pos);
}
long ZCALLBACK SeekMemory(voidpf, voidpf stream, uLong offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  unsigned long long to = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) to += file->pos;
  if (origin == ZLIB_FILEFUNC_SEEK_END) to += file->bytes.size();
  if (to > file->bytes.size()) return -1;
  file->pos = static_cast<unsigned long>(to);
  return 0;
}
int ZCALLBACK CloseMemory(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK ErrorOfMemory(voidpf, voidpf) {
  return 0;
}

// An open archive; its parts by name.
class ZipArchive {
 public:
  explicit ZipArchive(std::string_view bytes) : file_{bytes} {
    zlib_filefunc_def functions{OpenMemory, ReadMemory,  WriteMemory,   TellMemory,
                                SeekMemory, CloseMemory, ErrorOfMemory, &file_};
    zip_ = unzOpen2(nullptr, &functions);
  }
  ~ZipArchive() {
    if (zip_ != nullptr) unzClose(zip_);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  bool IsOpen() const { return zip_ != nullptr; }
  bool Has(const std::string& name) {
    return zip_ != nullptr && unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK;
  }
  // The part's bytes; nothing when it is not there or cannot be unpacked.
  std::optional<std::string> Part(const std::string& name) {
    if (!Has(name)) return std::nullopt;
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > MaxPartBytes || unzOpenCurrentFile(zip_) != UNZ_OK)
      return std::nullopt;
    std::string data(info.uncompressed_size, '\0');
    std::size_t size = 0;
    bool ok = true;
    for (;;) {
      char chunk[65536];
      const int n = unzReadCurrentFile(zip_, chunk, sizeof chunk);
      if (n < 0 || size + static_cast<std::size_t>(n) > data.size()) {
        ok = false;
        break;
      }
      if (n == 0) break;
      std::memcpy(data.data() + size, chunk, static_cast<std::size_t>(n));
      size += static_cast<std::size_t>(n);
    }
    // A wrong checksum shows here.
    if (unzCloseCurrentFile(zip_) != UNZ_OK || size != data.size()) ok = false;
    if (!ok) return std::nullopt;
    return data;
  }

 private:
  MemoryFile file_;
  unzFile zip_ = nullptr;
};

// An XML part's elements, by their names without a namespace prefix ("x:c" is "c").
struct XmlHandler {
  std::function<void(std::string_view name, const char** attributes)> start;
  std::function<void(std::string_view name)> end;
  std::function<void(std::string_view text)> text;
};

std::string_view LocalName(const char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* Attribute(const char** attributes, std::string_view wanted) {
  for (int i = 0; attributes[i] != nullptr; i += 2)
    if (LocalName(attributes[i]) == wanted) return attributes[i + 1];
  return nullptr;
}

bool ParseXml(std::string_view xml, XmlHandler& handler) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) return false;
  XML_SetUserData(parser, &handler);
  XML_SetElementHandler(
      parser,
      [](void* user, const XML_Char* name, const XML_Char** attributes) {
        auto* h = static_cast<XmlHandler*>(user);
        if (h->start) h->start(LocalName(name), attributes);
      },
      [](void* user, const XML_Char* name) {
        auto* h = static_cast<XmlHandler*>(user);
        if (h->end) h->end(LocalName(name));
      });
  XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* text, int length) {
    auto* h = static_cast<XmlHandler*>(user);
    if (h->text) h->text(std::string_view(text, static_cast<std::size_t>(length)));
  });
  bool ok = true;
  // Expat takes at most INT_MAX bytes per call.
  while (ok && xml.size() > (1u << 30)) {
    ok = XML_Parse(parser, xml.data(), 1 << 30, 0) == XML_STATUS_OK;
    xml.remove_prefix(1u << 30);
  }
  ok = ok && XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

[[noreturn]] void Damaged(std::string_view name, std::string_view part) {
  throw TableError("The workbook " + Quoted(name) + " is damaged: its part " + Quoted(part) +
                   " cannot be read. Open it in Excel and save it again, or save it as CSV.");
}

// The shared strings: a cell of type "s" holds an index into them. Phonetic runs (rPh) are
// not part of the text.
std::vector<std::string> SharedStrings(ZipArchive& zip, std::string_view name) {
  std::vector<std::string> strings;
  const std::optional<std::string> xml = zip.Part("xl/sharedStrings.xml");
  if (!xml) return strings;
  bool inText = false;
  int phonetic = 0;
  XmlHandler h;
  h.start = [&](std::string_view e, const char**) {
    if (e == "si") strings.emplace_back();
    if (e == "rPh") ++phonetic;
    if (e == "t" && phonetic == 0 && !strings.empty()) inText = true;
  };
  h.end = [&](std::string_view e) {
    if (e == "t") inText = false;
    if (e == "rPh") --phonetic;
  };
  h.text = [&](std::string_view t) {
    if (inText) strings.back() += t;
  };
  if (!ParseXml(*xml, h)) Damaged(name, "xl/sharedStrings.xml");
  return strings;
}

// The workbook's sheets in its order: name and relationship id.
std::vector<std::pair<std::string, std::string>> Sheets(ZipArchive& zip, std::string_view name) {
  const std::optional<std::string> workbook = zip.Part("xl/workbook.xml");
  if (!workbook) Damaged(name, "xl/workbook.xml");
  std::vector<std::pair<std::string, std::string>> sheets;
  XmlHandler h;
  h.start = [&](std::string_view e, const char** a) {
    if (e != "sheet") return;
    const char* sheetName = Attribute(a, "name");
    const char* id = Attribute(a, "id");
    sheets.emplace_back(sheetName ? sheetName : "", id ? id : "");
  };
  if (!ParseXml(*workbook, h)) Damaged(name, "xl/workbook.xml");
  if (sheets.empty()) throw TableError("The workbook " + Quoted(name) + " has no sheets.");
  return sheets;
}

// The part of the sheet named `sheet` (its first sheet when empty), from the workbook and its
// relationships.
std::string SheetPart(ZipArchive& zip, std::string_view name, const std::string& sheet) {
  const std::vector<std::pair<std::string, std::string>> sheets = Sheets(zip, name);
  auto chosen = sheets.begin();
  if (!sheet.empty()) {
    chosen =
        std::find_if(sheets.begin(), sheets.end(), [&](const auto& s) { return s.first == sheet; });
    if (chosen == sheets.end()) {
      std::string message =
          "The workbook " + Quoted(name) + " has no sheet " + Quoted(sheet) + ". Its sheets:";
      for (std::size_t i = 0; i < sheets.size() && i < 30; ++i)
        message += (i == 0 ? " " : ", ") + Quoted(sheets[i].first);
      throw TableError(message + ".");
    }
  }
  const std::optional<std::string> rels = zip.Part("xl/_rels/workbook.xml.rels");
  if (!rels) Damaged(name, "xl/_rels/workbook.xml.rels");
  std::string target;
  XmlHandler r;
  r.start = [&](std::string_view e, const char** a) {
    const char* id = Attribute(a, "Id");
    const char* to = Attribute(a, "Target");
    if (e == "Relationship" && id && to && chosen->second == id) target = to;
  };
  if (!ParseXml(*rels, r)) Damaged(name, "xl/_rels/workbook.xml.rels");
  if (target.empty()) Damaged(name, "xl/_rels/workbook.xml.rels");
  // Targets are relative to xl/, or absolute in the archive.
  return target.front() == '/' ? target.substr(1) : "xl/" + target;
}

// The column of a cell reference ("C5" is 2); -1 without letters.
long ColumnOf(const char* reference) {
  long column = 0;
  const char* p = reference;
  for (; *p >= 'A' && *p <= 'Z'; ++p) {
    column = column * 26 + (*p - 'A' + 1);
    if (column > 1 << 20) return -1;
  }
  return p == reference ? -1 : column - 1;
}

long RowOf(const char* reference) {
  while (*reference >= 'A' && *reference <= 'Z') ++reference;
  long row = 0;
  for (; *reference >= '0' && *reference <= '9'; ++reference) {
    row = row * 10 + (*reference - '0');
    if (row > 1 << 22) return -1;
  }
  return row;
}

}  // namespace

std::optional<std::string> ZipArchiveKind(std::string_view bytes) {
  ZipArchive zip(bytes);
  if (zip.Has("xl/workbook.xml")) return std::nullopt;
  if (const auto mimetype = zip.Part("mimetype");
      mimetype && mimetype->find("opendocument.spreadsheet") != std::string::npos)
    return "an OpenDocument spreadsheet (.ods)";
  if (zip.Has("word/document.xml")) return "a Word document (.docx)";
  return "a zip archive";
}

std::vector<std::string> WorkbookSheetNames(std::string_view bytes, std::string_view name) {
  ZipArchive zip(bytes);
  if (!zip.IsOpen()) Damaged(name, "(the archive's directory)");
  std::vector<std::string> names;
  for (auto& sheet : Sheets(zip, name)) names.push_back(std::move(sheet.first));
  return names;
}

std::string WorkbookTableText(std::string_view bytes, std::string_view name,
                              const std::string& sheet) {
  ZipArchive zip(bytes);
  if (!zip.IsOpen()) Damaged(name, "(the archive's directory)");
  const std::vector<std::string> strings = SharedStrings(zip, name);
  const std::string part = SheetPart(zip, name, sheet);
  const std::optional<std::string> xml = zip.Part(part);
  if (!xml) Damaged(name, part);

  std::string out;
  long lastRow = 0;  // the sheet's row of the last line written
  long row = 0;      // the row being read
  long column = -1;  // the cell being read
  long tabs = 0;     // tabs written on the row's line
  std::string type, value;
  bool inValue = false, inInline = false, inCell = false;
  XmlHandler h;
  h.start = [&](std::string_view e, const char** a) {
    if (e == "row") {
      const char* r = Attribute(a, "r");
      row = r ? RowOf(r) : lastRow + 1;
      if (row <= lastRow) row = lastRow + 1;
      // Empty rows between keep the sheet's row numbers as the text's line numbers.
      while (lastRow + 1 < row) {
        out += '\n';
        ++lastRow;
      }
      tabs = 0;
      column = -1;
    } else if (e == "c") {
      const char* r = Attribute(a, "r");
      const long c = r ? ColumnOf(r) : -1;
      column = c >= 0 && c > column ? c : column + 1;
      const char* t = Attribute(a, "t");
      type = t ? t : "n";
      value.clear();
      inCell = true;
    } else if (e == "v" && inCell) {
      inValue = true;
    } else if (e == "is" && inCell) {
      inInline = true;
    } else if (e == "t" && inInline) {
      inValue = true;
    }
  };
  h.end = [&](std::string_view e) {
    if (e == "v" || e == "t") {
      inValue = false;
    } else if (e == "is") {
      inInline = false;
    } else if (e == "c" && inCell) {
      inCell = false;
      std::string cell;
      if (type == "s") {
        char* end = nullptr;
        const unsigned long index = std::strtoul(value.c_str(), &end, 10);
        if (!value.empty() && *end == '\0' && index < strings.size()) cell = strings[index];
      } else if (type == "b") {
        cell = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
      } else {
        cell = value;  // numbers as stored, strings of formulas, inline strings, errors
      }
      if (cell.empty()) return;
      // A cell of column c has c tabs before it on its line.
      while (tabs < column) {
        out += '\t';
        ++tabs;
      }
      AppendTabCell(out, cell);
    } else if (e == "row") {
      out += '\n';
      lastRow = row;
    }
  };
  h.text = [&](std::string_view t) {
    if (inValue) value += t;
  };
  if (!ParseXml(*xml, h)) Damaged(name, part);
  return out;
}

#else  // a build without minizip and expat

std::optional<std::string> ZipArchiveKind(std::string_view) {
  return "an Excel workbook or another zip archive, which this build of Quellon does not open";
}

std::vector<std::string> WorkbookSheetNames(std::string_view, std::string_view name) {
  throw TableError(UnreadableFileMessage(name, *ZipArchiveKind({})));
}

std::string WorkbookTableText(std::string_view, std::string_view name, const std::string&) {
  throw TableError(UnreadableFileMessage(name, *ZipArchiveKind({})));
}

#endif

}  // namespace quellon
