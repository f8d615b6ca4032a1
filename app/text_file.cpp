#include "app/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/message_text.h"

#if defined(_WIN32)
#include <QFile>
#include <QSaveFile>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quellon {

namespace {

[[noreturn]] void CannotOpen(const std::string& fileName) {
  throw FileError("Unable to open file " + Quoted(fileName));
}

[[noreturn]] void CannotCreate(const std::string& fileName) {
  throw FileError("Unable to create file " + Quoted(fileName));
}

[[noreturn]] void TooLarge(const std::string& fileName) {
  throw FileError("Data file " + Quoted(fileName) + " is too large: at most 1 GiB is read.");
}

}  // namespace

#if defined(_WIN32)

std::string ReadDataFileBytes(const std::string& fileName, std::size_t limit) {
  QFile file(QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())));
  if (fileName.empty() || !file.open(QIODevice::ReadOnly)) CannotOpen(fileName);
  const QByteArray data = file.read(static_cast<qint64>(limit) + 1);
  if (file.error() != QFileDevice::NoError) CannotOpen(fileName);
  if (static_cast<std::size_t>(data.size()) > limit) TooLarge(fileName);
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void SaveFileBytes(const std::string& fileName, std::string_view bytes) {
  QSaveFile file(QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())));
  const bool ok = !fileName.empty() && file.open(QIODevice::WriteOnly) &&
                  file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                      static_cast<qint64>(bytes.size()) &&
                  file.commit();
  if (!ok) CannotCreate(fileName);
}

#else

namespace {

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and tells whether the close succeeded (a deferred write error shows here).
  bool Close() {
    const int rc = ::close(fd);
    fd = -1;
    return rc == 0;
  }
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Names of the system's devices and of the process's own streams (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1): whatever file they reach is written in place, never replaced, so a
// shell's redirection keeps its file.
bool SystemStreamName(const std::string& fileName) {
  return fileName.rfind("/dev/", 0) == 0 || fileName.rfind("/proc/", 0) == 0;
}

// Writes in place into an existing file that is not replaced (a device, a FIFO, a stream).
// Appending keeps what a shell's ">>" redirection already holds.
void WriteInPlace(const std::string& fileName, std::string_view bytes) {
  Descriptor file{::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0 || !WriteAll(file.fd, bytes) || !file.Close()) CannotCreate(fileName);
}

}  // namespace

// Reads up to `count` bytes into `buffer`; the number read, 0 at the end.
std::size_t ReadSome(int fd, char* buffer, std::size_t count, const std::string& fileName) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) CannotOpen(fileName);
  }
}

std::string ReadDataFileBytes(const std::string& fileName, std::size_t limit) {
  if (fileName.empty()) CannotOpen(fileName);
  Descriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || S_ISDIR(st.st_mode)) CannotOpen(fileName);
  if (S_ISREG(st.st_mode)) {
    if (static_cast<std::uintmax_t>(st.st_size) > limit) TooLarge(fileName);
    // One piece of the file's size, and a look for bytes that arrived meanwhile.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t size = 0;
    while (size < data.size()) {
      const std::size_t n = ReadSome(file.fd, data.data() + size, data.size() - size, fileName);
      if (n == 0) break;
      size += n;
    }
    if (size > static_cast<std::size_t>(st.st_size)) {
      char more[65536];
      while (const std::size_t n = ReadSome(file.fd, more, sizeof more, fileName)) {
        if (size + n > limit) TooLarge(fileName);
        data.resize(size);
        data.append(more, n);
        size += n;
      }
    }
    data.resize(size);
    return data;
  }
  // A stream (a pipe, a device) has no size: it is read in chunks, never more than one
  // byte past the limit, and joined only when it ended in time.
  constexpr std::size_t ChunkSize = std::size_t{16} << 20;
  std::vector<std::unique_ptr<char[]> > chunks;
  std::size_t total = 0, inLast = ChunkSize;
  for (;;) {
    if (inLast == ChunkSize) {
      chunks.push_back(std::make_unique_for_overwrite<char[]>(ChunkSize));
      inLast = 0;
    }
    const std::size_t want = std::min(ChunkSize - inLast, limit + 1 - total);
    const std::size_t n = ReadSome(file.fd, chunks.back().get() + inLast, want, fileName);
    if (n == 0) break;
    inLast += n;
    total += n;
    if (total > limit) TooLarge(fileName);
  }
  std::string data;
  data.reserve(total);
  for (std::size_t i = 0; i < chunks.size(); ++i)
    data.append(chunks[i].get(), i + 1 < chunks.size() ? ChunkSize : inLast);
  return data;
}

void SaveFileBytes(const std::string& fileName, std::string_view bytes) {
  if (fileName.empty()) CannotCreate(fileName);
  struct stat st {};
  const bool exists = ::stat(fileName.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) CannotCreate(fileName);
  if (exists && (!S_ISREG(st.st_mode) || SystemStreamName(fileName))) {
    WriteInPlace(fileName, bytes);
    return;
  }
  // Through a symbolic link the file it points to is replaced, so the link stays.
  std::string target = fileName;
  struct stat lst {};
  if (exists && ::lstat(fileName.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr) CannotCreate(fileName);
    target = resolved;
    std::free(resolved);
  }

  // A hidden temporary in the target's folder, so the rename stays on one file system.
  const std::string folder = FolderOf(target);
  static unsigned counter = 0;
  std::string temporary;
  Descriptor file;
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    temporary = folder + "/.quellon-" + std::to_string(::getpid()) + "-" +
                std::to_string(++counter) + ".tmp";
    file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) CannotCreate(fileName);

  bool ok = true;
  if (exists) {
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    ok = ::fchmod(file.fd, st.st_mode & 07777) == 0;
    if (ok && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
      (void)!::fchown(file.fd, st.st_uid, st.st_gid);
    }
  }
  ok = ok && WriteAll(file.fd, bytes) && ::fsync(file.fd) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    CannotCreate(fileName);
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) (void)::fsync(dir.fd);
}

#endif

}  // namespace quellon
