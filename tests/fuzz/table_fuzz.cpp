// libFuzzer target: the table readers (a workbook, a JSON file, delimited text) and the
// import on their rows. The input's first byte chooses the file's name (its kind by name),
// the rest is the file. Each row is read through the table reader, the columns guessed, and
// the table imported with the guess.
//
// A failure is: a crash or sanitizer report, an exception that is not the program's own
// message, or memory beyond the fuzzer's limit (a decompression bomb or a sparse row that
// was built out in full).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/import_guess.h"
#include "quellon/table_formats.h"
#include "quellon/table_text.h"
#include "quellon/trial_table.h"

namespace {

using namespace quellon;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const Names[] = {"t.json", "t.xlsx", "t.csv", "t.tsv", "t"};
  const std::string name = Names[data[0] % 5];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // No exception crosses the library's API: every refusal is an Error, and an internal one
  // is a fault.
  const auto internal = [](const Error& e) {
    if (e.kind == ErrorKind::Internal) Fail("an internal error", e.message.c_str());
  };
  try {
    // A small budget, so that the readers' refusals are reached by small inputs.
    std::size_t budget = bytes.size() + (std::size_t{1} << 20);
    Outcome<TableText> read = ReadAnyTable(bytes, name, "", GuessSkipRows, &budget);
    if (!read) {
      internal(read.error());
      return 0;
    }
    TableText& table = *read;
    TableReader reader(table);
    std::vector<std::string_view> fields;
    for (int rows = 0; rows < 100000 && reader.Next(fields); ++rows) {
    }
    const ImportSettings guessed = GuessImportSettings(table, ImportSettings{});
    if (!guessed.rtColumn.empty() && !guessed.subjectColumn.empty() &&
        !guessed.conditionColumn.empty())
      if (const Outcome<TrialImport> t = ImportTrialTable(bytes, guessed, name, Regional{}); !t)
        internal(t.error());
  } catch (const std::exception& e) {
    Fail("an exception crossed the library's API", e.what());
  }
  return 0;
}
