// The desktop program's memory between runs (QSettings): the last data files opened, where
// the main window was, and the further analyses chosen in the menu.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace quellon {

struct RecentFile {
  QString path;
  bool table = false;  // imported as a trial table
};

// The last eight data files, newest first.
class RecentFiles {
 public:
  static constexpr int Max = 8;
  // Reads the list remembered by an earlier run.
  static RecentFiles Load();

  const std::vector<RecentFile>& Files() const { return files_; }
  // Puts the file first (once) and remembers the list.
  void Add(const QString& path, bool table);
  void Remove(const QString& path);

 private:
  void Store() const;
  std::vector<RecentFile> files_;
};

// A checkable menu item's state of the last run ("grice", "capacity"); false before.
bool LoadMenuChoice(const QString& key);
void StoreMenuChoice(const QString& key, bool checked);

// The main window's geometry (QWidget::saveGeometry) of the last run; empty before the first.
QByteArray LoadWindowGeometry();
void StoreWindowGeometry(const QByteArray& geometry);

}  // namespace quellon
