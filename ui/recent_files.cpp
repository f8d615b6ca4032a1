/*
 * Keeps the program's small persistent state in QSettings, opening the store afresh for each read
 * or write. The recent files are saved as one string list in which a two-character prefix tells
 * trial tables from data files. Each Add or Remove writes the whole list back at once, so no
 * separate save is needed.
 */
#include "ui/recent_files.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace quellon {

namespace {

QSettings Settings() {
  return QSettings(QStringLiteral("Quellon"), QStringLiteral("Quellon"));
}

}  // namespace

RecentFiles RecentFiles::Load() {
  RecentFiles recent;
  const QStringList entries = Settings().value(QStringLiteral("recentFiles")).toStringList();
  // Entries without a path or without the colon are passed over: "t:/a.csv" gives the path
  // "/a.csv" as a table, "t:" gives nothing.
  for (const QString& entry : entries) {
    // "d:" a data file, "t:" a trial table.
    if (entry.size() < 3 || entry[1] != QLatin1Char(':')) continue;
    recent.files_.push_back({entry.mid(2), entry[0] == QLatin1Char('t')});
    if (static_cast<int>(recent.files_.size()) == Max) break;
  }
  return recent;
}

void RecentFiles::Add(const QString& path, bool table) {
  // Dropping the old entry first keeps a path listed once, even when it returns with another table
  // flag.
  Remove(path);
  files_.insert(files_.begin(), RecentFile{path, table});
  if (static_cast<int>(files_.size()) > Max) files_.resize(Max);
  Store();
}

void RecentFiles::Remove(const QString& path) {
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [&](const RecentFile& f) { return f.path == path; }),
               files_.end());
  Store();
}

void RecentFiles::Store() const {
  QStringList entries;
  for (const RecentFile& f : files_) entries << (f.table ? "t:" : "d:") + f.path;
  Settings().setValue(QStringLiteral("recentFiles"), entries);
}

bool LoadMenuChoice(const QString& key) {
  return Settings().value(QStringLiteral("analysis/") + key, false).toBool();
}

void StoreMenuChoice(const QString& key, bool checked) {
  Settings().setValue(QStringLiteral("analysis/") + key, checked);
}

QByteArray LoadWindowGeometry() {
  return Settings().value(QStringLiteral("mainWindow/geometry")).toByteArray();
}

void StoreWindowGeometry(const QByteArray& geometry) {
  Settings().setValue(QStringLiteral("mainWindow/geometry"), geometry);
}

}  // namespace quellon
