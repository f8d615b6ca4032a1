#include "app/text_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "quellon/message_text.h"

#if defined(_WIN32)
#include <QFile>
#include <QSaveFile>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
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


// A large buffer about to be filled at once is better mapped in pages of 2 MB than of
// 4 KB: a fiftieth of a million page faults is most of the time a large file's reading
// takes. Only the part of whole huge pages is asked for; the system may decline.
void AskForHugePages(char* begin, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t Huge = std::uintptr_t{1} << 21;
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + Huge - 1) & ~(Huge - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(Huge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)size;
#endif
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

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Names of the process's own open descriptors (/dev/stdout, /dev/fd/1, /proc/self/fd/1):
// whatever file they reach is written in place, never replaced, so a shell's redirection
// keeps its file; when the descriptor is closed there is nothing to write to.
bool DescriptorName(const std::string& fileName) {
  if (fileName == "/dev/stdout" || fileName == "/dev/stderr" || fileName == "/dev/stdin")
    return true;
  auto number = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view name = fileName;
  if (StartsWith(fileName, "/dev/fd/")) return number(name.substr(8));
  if (!StartsWith(fileName, "/proc/")) return false;
  // /proc/self/fd/N, /proc/PID/fd/N, /proc/thread-self/fd/N
  const std::size_t fd = name.find('/', 6);
  return fd != std::string_view::npos && name.substr(fd, 4) == "/fd/" &&
         name.substr(6, fd - 6).find('/') == std::string_view::npos && number(name.substr(fd + 4));
}

// The system's folders of devices and processes, where no file is ever created; /dev/shm is
// an ordinary scratch folder.
bool SystemFolder(const std::string& absoluteName) {
  return (StartsWith(absoluteName, "/dev/") && !StartsWith(absoluteName, "/dev/shm/")) ||
         StartsWith(absoluteName, "/proc/");
}

// Writes in place into an existing file that is not replaced (a device, a FIFO, a stream).
// Appending keeps what a shell's ">>" redirection already holds. A FIFO is opened without
// waiting: with no reader the save fails instead of blocking the run.
void WriteInPlace(const std::string& fileName, std::string_view bytes) {
  Descriptor file{
      ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) CannotCreate(fileName);
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) CannotCreate(fileName);
  if (!WriteAll(file.fd, bytes) || !file.Close()) CannotCreate(fileName);
}

// While a save runs, a file-size limit makes the write fail with EFBIG (and the save report
// it) instead of ending the process.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    restore_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (restore_) ::sigaction(SIGXFSZ, &old_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
  bool restore_ = false;
};

// Removes the temporaries that saves of runs killed midway left in the folder: named
// .quellon-PID-N.tmp after a process that no longer exists.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!StartsWith(name, ".quellon-") || name.size() < 14 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    const std::string middle = name.substr(9, name.size() - 13);  // PID-N
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789-") != std::string::npos ||
        middle.find('-', dash + 1) != std::string::npos || dash > 9)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(middle.substr(0, dash)));
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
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
    // Room for the file's size, filled through a small buffer that stays in the cache: a
    // string of the full size would first be zero-filled, one more pass over every page.
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    AskForHugePages(data.data(), data.capacity());
    const std::unique_ptr<char[]> buffer(new char[std::size_t{1} << 18]);
    while (const std::size_t n = ReadSome(file.fd, buffer.get(), std::size_t{1} << 18, fileName)) {
      if (data.size() + n > limit) TooLarge(fileName);  // bytes that arrived meanwhile
      data.append(buffer.get(), n);
    }
    return data;
  }
  // A stream (a pipe, a device) has no size: it is read in chunks, never more than one
  // byte past the limit, and joined only when it ended in time.
  constexpr std::size_t ChunkSize = std::size_t{16} << 20;
  std::vector<std::unique_ptr<char[]> > chunks;
  std::size_t total = 0, inLast = ChunkSize;
  for (;;) {
    if (inLast == ChunkSize) {
      chunks.push_back(std::unique_ptr<char[]>(new char[ChunkSize]));  // left uninitialised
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

std::string FollowLinks(const std::string& fileName) {
  std::string path = fileName;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' || path.find('/') == std::string::npos ? link
                                                                      : FolderOf(path) + "/" + link;
  }
  return path;
}

std::string AbsoluteName(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  char* resolved = ::realpath(FolderOf(fileName).c_str(), nullptr);
  if (resolved == nullptr) return fileName;
  std::string path = resolved;
  std::free(resolved);
  return (path == "/" ? path : path + "/") + name;
}

void SaveFileBytes(const std::string& fileName, std::string_view bytes) {
  if (fileName.empty()) CannotCreate(fileName);
  const FileSizeSignalIgnored fileSizeSignal;
  struct stat st {};
  const bool exists = ::stat(fileName.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) CannotCreate(fileName);
  if (DescriptorName(fileName) || (exists && !S_ISREG(st.st_mode))) {
    if (!exists) CannotCreate(fileName);  // a closed descriptor
    WriteInPlace(fileName, bytes);
    return;
  }
  // A regular file is replaced, wherever it is; through symbolic links the file at their end
  // is replaced (or, for a link to a file not there yet, created), so the links stay.
  std::string target;
  if (exists) {
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr) CannotCreate(fileName);
    target = resolved;
    std::free(resolved);
  } else {
    target = FollowLinks(fileName);
    // Nothing new is made among the system's devices and processes.
    if (SystemFolder(AbsoluteName(target))) CannotCreate(fileName);
  }

  // A hidden temporary in the target's folder, so the rename stays on one file system.
  const std::string folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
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
