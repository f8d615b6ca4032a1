// The readers as the library's rooms call each other: these throw TableError (the public
// functions of the same work return it as an Error).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "quellon/table_files.h"
#include "quellon/table_formats.h"
#include "quellon/trial_table.h"

namespace quellon {

std::string JsonText(std::string_view bytes, std::string_view name, std::size_t budget);
std::string WorkbookText(std::string_view bytes, std::string_view name, const std::string& sheet,
                         std::size_t budget);
std::vector<std::string> SheetNames(std::string_view bytes, std::string_view name);
TableText ReadTable(std::string_view bytes, std::string_view name, const std::string& sheet,
                    int skipRows, std::size_t* budget);
TableFileSet TableFilesAt(const std::string& name);
void CheckFilesFit(std::string_view name, const std::vector<std::string>& paths);
TrialImport ImportFiles(const std::vector<TableFile>& files, const ImportSettings& settings,
                        bool severalFiles, const Regional& regional, bool buildLines);

}  // namespace quellon
