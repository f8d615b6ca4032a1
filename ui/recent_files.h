// The desktop program's memory between runs (QSettings): the last data files opened, and
// where the main window was.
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

// The main window's geometry (QWidget::saveGeometry) of the last run; empty before the first.
QByteArray LoadWindowGeometry();
void StoreWindowGeometry(const QByteArray& geometry);

}  // namespace quellon
