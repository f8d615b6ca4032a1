// Excel workbooks (.xlsx): a zip archive (read with zlib's minizip) of XML parts (read with
// expat as streams). The sheet's cells become tab-delimited text, numbers as the workbook
// stores them (full precision, not as formatted), one line per row of the sheet. Memory
// follows the cells kept, never the XML's size: empty cells cost nothing, and a part that
// unpacks beyond reason is refused as the decompression bomb it looks like.
#include "quellon/table_formats.h"

#if QUELLON_WORKBOOKS
#include <expat.h>
#include <minizip/unzip.h>
#endif

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/errors.h"
#include "quellon/message_text.h"
#include "readers/tab_cells.h"
#include "readers/table_readers.h"

namespace quellon {

#if QUELLON_WORKBOOKS

namespace {

// A part that unpacks to more than this many times its packed size is refused, as Apache
// POI refuses every such entry of the workbooks it opens; parts smaller than the grace are
// not measured (a tiny part may pack tighter).
constexpr unsigned long long MaxInflation = 100;
constexpr unsigned long long InflationGrace = 100 * 1024;
// The workbook's small parts (its list of sheets, their relationships) are read whole, up to
// this size; the shared strings and the sheet are read as streams.
constexpr std::size_t MaxSmallPartBytes = std::size_t{16} << 20;
// The most bytes of XML that may wait for the end of one element: a tag or attribute that
// long is no workbook's.
constexpr long long MaxPendingXml = 16ll << 20;

// The archive's bytes as a file for minizip (its 64-bit interface: large parts are zip64).
struct MemoryFile {
  std::string_view bytes;
  ZPOS64_T pos = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) {
  static_cast<MemoryFile*>(opaque)->pos = 0;
  return opaque;
}
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  const ZPOS64_T left = file->pos < file->bytes.size() ? file->bytes.size() - file->pos : 0;
  const auto n = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
  std::memcpy(buffer, file->bytes.data() + file->pos, n);
  file->pos += n;
  return n;
}
uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) {
  return 0;
}
ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<MemoryFile*>(stream)->pos;
}
long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  ZPOS64_T to = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) to += file->pos;
  if (origin == ZLIB_FILEFUNC_SEEK_END) to += file->bytes.size();
  if (to > file->bytes.size()) return -1;
  file->pos = to;
  return 0;
}
int ZCALLBACK CloseMemory(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK ErrorOfMemory(voidpf, voidpf) {
  return 0;
}

// How reading a part ended.
enum class PartRead { Done, Missing, Damaged, Inflated, Stopped };

// An open archive; its parts by name.
class ZipArchive {
 public:
  explicit ZipArchive(std::string_view bytes) : file_{bytes} {
    zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory,   TellMemory,
                                  SeekMemory, CloseMemory, ErrorOfMemory, &file_};
    zip_ = unzOpen2_64(nullptr, &functions);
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
  // Unpacks the part chunk by chunk into `sink`, which returns false to stop. A part that
  // unpacks to more than MaxInflation times its packed size stops as Inflated as soon as
  // it passes that size, whatever its header claims.
  PartRead Stream(const std::string& name, const std::function<bool(std::string_view)>& sink) {
    if (!Has(name)) return PartRead::Missing;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip_) != UNZ_OK)
      return PartRead::Damaged;
    const unsigned long long packed = info.compressed_size;
    unsigned long long unpacked = 0;
    PartRead result = PartRead::Done;
    std::vector<char> chunk(65536);
    for (;;) {
      const int n = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()));
      if (n < 0) {
        result = PartRead::Damaged;
        break;
      }
      if (n == 0) break;
      unpacked += static_cast<unsigned>(n);
      if (unpacked > InflationGrace && unpacked > MaxInflation * packed) {
        result = PartRead::Inflated;
        break;
      }
      if (!sink(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
        result = PartRead::Stopped;
        break;
      }
    }
    // A wrong checksum shows here, once the whole part was read.
    if (unzCloseCurrentFile(zip_) != UNZ_OK && result == PartRead::Done) result = PartRead::Damaged;
    return result;
  }
  // A small part whole; nothing when it is not there, cannot be unpacked or is too large.
  std::optional<std::string> Part(const std::string& name) {
    std::string data;
    const PartRead read = Stream(name, [&](std::string_view chunk) {
      if (data.size() + chunk.size() > MaxSmallPartBytes) return false;
      data += chunk;
      return true;
    });
    if (read != PartRead::Done) return std::nullopt;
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

// Expat fed chunk by chunk. A handler may stop the parse (Stop); where the parser's last
// event ended is kept, so that XML waiting for the end of one element cannot grow without
// bound in the parser's buffer.
class XmlStream {
 public:
  explicit XmlStream(XmlHandler& handler) : handler_(handler) {
    parser_ = XML_ParserCreate("UTF-8");
    if (parser_ == nullptr) return;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(
        parser_,
        [](void* user, const XML_Char* name, const XML_Char** attributes) {
          auto* x = static_cast<XmlStream*>(user);
          x->Seen();
          if (x->handler_.start) x->handler_.start(LocalName(name), attributes);
        },
        [](void* user, const XML_Char* name) {
          auto* x = static_cast<XmlStream*>(user);
          x->Seen();
          if (x->handler_.end) x->handler_.end(LocalName(name));
        });
    XML_SetCharacterDataHandler(parser_, [](void* user, const XML_Char* text, int length) {
      auto* x = static_cast<XmlStream*>(user);
      x->Seen();
      if (x->handler_.text)
        x->handler_.text(std::string_view(text, static_cast<std::size_t>(length)));
    });
    XML_SetCommentHandler(
        parser_, [](void* user, const XML_Char*) { static_cast<XmlStream*>(user)->Seen(); });
    XML_SetProcessingInstructionHandler(parser_, [](void* user, const XML_Char*, const XML_Char*) {
      static_cast<XmlStream*>(user)->Seen();
    });
  }
  ~XmlStream() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
  }
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses the next chunk; false when the XML is not well-formed, a handler stopped it, or
  // an element waits for its end beyond MaxPendingXml (Overlong()).
  bool Feed(std::string_view chunk, bool last = false) {
    if (parser_ == nullptr || failed_) return false;
    fed_ += static_cast<long long>(chunk.size());
    if (XML_Parse(parser_, chunk.data(), static_cast<int>(chunk.size()), last) != XML_STATUS_OK) {
      failed_ = true;
      return false;
    }
    if (fed_ - seenTo_ > MaxPendingXml) {
      overlong_ = true;
      failed_ = true;
    }
    return !failed_;
  }
  bool Finish() { return Feed({}, true); }
  // Called by a handler: the parse ends after the current event.
  void Stop() { XML_StopParser(parser_, XML_FALSE); }
  bool Overlong() const { return overlong_; }

 private:
  void Seen() {
    seenTo_ =
        static_cast<long long>(XML_GetCurrentByteIndex(parser_)) + XML_GetCurrentByteCount(parser_);
  }

  XmlHandler& handler_;
  XML_Parser parser_ = nullptr;
  long long fed_ = 0;
  long long seenTo_ = 0;
  bool failed_ = false;
  bool overlong_ = false;
};

bool ParseXml(std::string_view xml, XmlHandler& handler) {
  XmlStream stream(handler);
  return stream.Feed(xml, true);
}

[[noreturn]] void Damaged(std::string_view name, std::string_view part) {
  throw TableError("The workbook " + Quoted(name) + " is damaged: its part " + Quoted(part) +
                   " cannot be read. Open it in Excel and save it again, or save it as CSV.");
}

[[noreturn]] void Incomplete(std::string_view name) {
  throw TableError("The workbook " + Quoted(name) +
                   " is damaged or incomplete: the directory of its parts, at the end of the "
                   "file, is missing or broken (as when a download or a copy is cut short). "
                   "Open it in Excel and save it again, or save it as CSV.");
}

[[noreturn]] void Bomb(std::string_view name, const std::string& why) {
  throw TableError("The workbook " + Quoted(name) + " looks like a decompression bomb: " + why +
                   ". If it is a real workbook, save it as CSV.");
}

std::string Megabytes(std::size_t bytes) {
  return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MB";
}

// Reads a part as a stream of XML through `handler`; the handler's `overBudget` (set when
// what it keeps passes the budget) ends the read as a decompression bomb.
void StreamXml(ZipArchive& zip, std::string_view name, const std::string& part, XmlHandler& handler,
               const bool& overBudget, std::size_t budget) {
  XmlStream xml(handler);
  bool parsed = true;
  const PartRead read = zip.Stream(part, [&](std::string_view chunk) {
    parsed = xml.Feed(chunk);
    return parsed && !overBudget;
  });
  if (read == PartRead::Done) parsed = xml.Finish();
  if (overBudget)
    Bomb(name, "its cells take more than " + Megabytes(budget) +
                   ", more than the memory a table of its size may take (twice its size "
                   "plus 50 MB)");
  if (read == PartRead::Inflated)
    Bomb(name, "its part " + Quoted(part) + " unpacks to more than " +
                   std::to_string(MaxInflation) + " times its packed size");
  if (xml.Overlong())
    Bomb(name, "its part " + Quoted(part) + " holds an element longer than " +
                   Megabytes(static_cast<std::size_t>(MaxPendingXml)));
  if (read == PartRead::Missing || read == PartRead::Damaged || !parsed) Damaged(name, part);
}

// The shared strings, one after another in one text: a cell of type "s" holds an index into
// them. Phonetic runs (rPh) are not part of the text.
struct SharedStrings {
  std::string text;
  std::vector<std::size_t> ends;  // where each string ends in `text`
  std::size_t Bytes() const { return text.size() + ends.size() * sizeof(std::size_t); }
  std::optional<std::string_view> At(std::size_t index) const {
    if (index >= ends.size()) return std::nullopt;
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
  }
};

SharedStrings ReadSharedStrings(ZipArchive& zip, std::string_view name, std::size_t budget) {
  SharedStrings strings;
  const std::string part = "xl/sharedStrings.xml";
  if (!zip.Has(part)) return strings;
  bool inText = false, overBudget = false;
  int phonetic = 0;
  XmlHandler h;
  h.start = [&](std::string_view e, const char**) {
    if (e == "si") strings.ends.push_back(strings.text.size());
    if (e == "rPh") ++phonetic;
    if (e == "t" && phonetic == 0 && !strings.ends.empty()) inText = true;
    overBudget = overBudget || strings.Bytes() > budget;
  };
  h.end = [&](std::string_view e) {
    if (e == "t") inText = false;
    if (e == "rPh") --phonetic;
  };
  h.text = [&](std::string_view t) {
    if (!inText || overBudget) return;
    strings.text += t;
    strings.ends.back() = strings.text.size();
    overBudget = strings.Bytes() > budget;
  };
  StreamXml(zip, name, part, h, overBudget, budget);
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

// A zip archive that cannot be opened but names a workbook's parts: a workbook cut short.
bool NamesWorkbookParts(std::string_view bytes) {
  return bytes.find("xl/workbook.xml") != std::string_view::npos ||
         bytes.find("xl/worksheets/") != std::string_view::npos;
}

ZipArchive& Opened(ZipArchive& zip, std::string_view bytes, std::string_view name) {
  if (zip.IsOpen()) return zip;
  if (NamesWorkbookParts(bytes)) Incomplete(name);
  Damaged(name, "(the archive's directory)");
}

}  // namespace

std::optional<std::string> ZipArchiveKind(std::string_view bytes) {
  ZipArchive zip(bytes);
  if (!zip.IsOpen()) {
    // A workbook cut short is read as one, so that its reader says what is wrong.
    if (NamesWorkbookParts(bytes)) return std::nullopt;
    return "a zip archive";
  }
  if (zip.Has("xl/workbook.xml")) return std::nullopt;
  if (const auto mimetype = zip.Part("mimetype");
      mimetype && mimetype->find("opendocument.spreadsheet") != std::string::npos)
    return "an OpenDocument spreadsheet (.ods)";
  if (zip.Has("word/document.xml")) return "a Word document (.docx)";
  return "a zip archive";
}

std::vector<std::string> SheetNames(std::string_view bytes, std::string_view name) {
  ZipArchive zip(bytes);
  std::vector<std::string> names;
  for (auto& sheet : Sheets(Opened(zip, bytes, name), name))
    names.push_back(std::move(sheet.first));
  return names;
}

std::string WorkbookText(std::string_view bytes, std::string_view name, const std::string& sheet,
                         std::size_t budget) {
  ZipArchive zip(bytes);
  Opened(zip, bytes, name);
  const std::string part = SheetPart(zip, name, sheet);
  const SharedStrings strings = ReadSharedStrings(zip, name, budget);
  // What the sheet's text may take: the budget less the shared strings.
  const std::size_t left = budget - std::min(budget, strings.Bytes());

  std::string out;
  long lastRow = 0;      // the sheet's row of the last line written
  long row = 0;          // the row being read
  long column = -1;      // the cell being read
  long lastColumn = -1;  // the last cell written on the row's line
  std::string type, value;
  bool inValue = false, inInline = false, inCell = false, overBudget = false;
  auto checkBudget = [&] { overBudget = overBudget || out.size() + value.size() > left; };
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
      lastColumn = -1;
      column = -1;
      checkBudget();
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
      std::string_view cell = value;
      if (type == "s") {
        char* end = nullptr;
        const unsigned long index = std::strtoul(value.c_str(), &end, 10);
        const std::optional<std::string_view> shared = strings.At(index);
        cell = !value.empty() && *end == '\0' && shared ? *shared : std::string_view();
      } else if (type == "b") {
        cell = value == "1" ? "TRUE" : value == "0" ? "FALSE" : cell;
      }
      // Numbers as stored, strings of formulas, inline strings and errors are the value.
      if (cell.empty()) return;
      AppendTabCellAt(out, lastColumn, column, cell);
      checkBudget();
    } else if (e == "row") {
      out += '\n';
      lastRow = row;
    }
  };
  h.text = [&](std::string_view t) {
    if (!inValue || overBudget) return;
    value += t;
    checkBudget();
  };
  StreamXml(zip, name, part, h, overBudget, budget);
  return out;
}

#else  // a build without minizip and expat

std::optional<std::string> ZipArchiveKind(std::string_view) {
  return "an Excel workbook or another zip archive, which this build of Quellon does not open";
}

std::vector<std::string> SheetNames(std::string_view, std::string_view name) {
  throw TableError(UnreadableFileMessage(name, *ZipArchiveKind({})));
}

std::string WorkbookText(std::string_view, std::string_view name, const std::string&, std::size_t) {
  throw TableError(UnreadableFileMessage(name, *ZipArchiveKind({})));
}

#endif

Outcome<std::string> WorkbookTableText(std::string_view bytes, std::string_view name,
                                       const std::string& sheet, std::size_t budget) {
  return Caught([&] { return WorkbookText(bytes, name, sheet, budget); }, name);
}

Outcome<std::vector<std::string>> WorkbookSheetNames(std::string_view bytes,
                                                     std::string_view name) {
  return Caught([&] { return SheetNames(bytes, name); }, name);
}

}  // namespace quellon
