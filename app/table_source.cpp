/*
 * Gathers the bytes of a trial table's files once, so that the table can be imported again with
 * other settings. ReadTableSource or OneFile fills the struct; Import, Files and HashedFiles then
 * work from the kept bytes. They rely on paths and contents running in parallel: contents[i] holds
 * the bytes of paths[i].
 */
#include "app/table_source.h"

#include <algorithm>

#include "app/outcome.h"

namespace quellon {

TableSource TableSource::OneFile(std::string name, std::string bytes) {
  TableSource source;
  // Copied here, before the next line moves the name away.
  source.paths = {name};
  source.name = std::move(name);
  source.contents = {std::move(bytes)};
  return source;
}

std::vector<TableFile> TableSource::Files() const {
  std::vector<TableFile> files;
  for (std::size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i], contents[i]});
  return files;
}

Outcome<TrialImport> TableSource::Import(const ImportSettings& settings, const Regional& regional,
                                         bool buildLines) const {
  // A folder with a single table file also goes this way, since ReadTableSource sets several for
  // it; the other route needs at least one entry in contents.
  if (several) return ImportTrialTables(Files(), settings, regional, buildLines);
  return ImportTrialTable(contents.front(), settings, name, regional, buildLines);
}

std::vector<HtmlDataFile> TableSource::HashedFiles() const {
  std::vector<HtmlDataFile> files;
  for (std::size_t k = 0; k < paths.size() && k < contents.size(); ++k)
    files.push_back(HtmlDataFileOf(paths[k], contents[k]));
  return files;
}

std::string TableSource::PassedOverNote() const {
  TableFileSet set;
  set.passedOver = passedOver;
  return PassedOverFilesNote(set, name);
}

// Needs at least one name, as front() is taken without a check; three files chosen together are
// named "3 files".
TableSource ReadTableSource(const std::vector<std::string>& names,
                            const std::function<std::string(const std::string&)>& read,
                            const std::optional<TableFileSet>& fileSet) {
  TableSource source;
  if (fileSet) {
    source.name = names.front();
    source.paths = fileSet->paths;
    source.passedOver = fileSet->passedOver;
    source.several = true;
  } else {
    source.paths = names;
    std::sort(source.paths.begin(), source.paths.end());
    source.several = names.size() > 1;
    source.name = source.several ? std::to_string(names.size()) + " files" : names.front();
  }
  // Files too large together for the memory are refused before any is read.
  if (source.several) ThrowIf(CheckTableFilesFit(source.name, source.paths));
  source.contents.reserve(source.paths.size());
  for (const std::string& path : source.paths) source.contents.push_back(read(path));
  return source;
}

}  // namespace quellon
