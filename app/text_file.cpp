#include "app/text_file.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace quellon {

namespace {

QString NativeName(const std::string& fileName) {
  return QFile::decodeName(QByteArray(fileName.data(), static_cast<qsizetype>(fileName.size())));
}

}  // namespace

std::string ReadFileBytes(const std::string& fileName) {
  QFile file(NativeName(fileName));
  if (fileName.empty() || !file.open(QIODevice::ReadOnly)) {
    throw FileError("Unable to open file \"" + fileName + "\"");
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw FileError("Unable to open file \"" + fileName + "\"");
  }
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void SaveFileBytes(const std::string& fileName, std::string_view bytes) {
  QSaveFile file(NativeName(fileName));
  // Where the folder does not let a file be written beside the target, write in place.
  file.setDirectWriteFallback(true);
  const bool ok = !fileName.empty() && file.open(QIODevice::WriteOnly) &&
                  file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                      static_cast<qint64>(bytes.size()) &&
                  file.commit();
  if (!ok) {
    file.cancelWriting();
    throw FileError("Unable to create file \"" + fileName + "\"");
  }
}

}  // namespace quellon
