#include "app/text_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "quellon/message_text.h"

#if defined(_WIN32)
#include <QFile>
#include <QSaveFile>
#else
#include <fcntl.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quellon {

namespace {

[[noreturn]] void CannotOpen(const std::string& fileName) {
  throw FileError("Unable to open file " + Quoted(fileName));
}

[[noreturn]] void CannotCreate(const std::string& fileName, const std::string& reason) {
  throw FileError("Unable to create file " + Quoted(fileName) + ": " + reason);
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
  if (!ok) CannotCreate(fileName, file.errorString().toStdString());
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

// The system's reason for a failed call, in the words of the program's messages.
std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
      return "no space left on the device";
    case EDQUOT:
      return "the disk quota is used up";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case ENOENT:
      return "no such folder";
    case ENOTDIR:
      return "a part of the name is not a folder";
    case EISDIR:
      return "it is a folder";
    case EFBIG:
      return "the file would be larger than the file-size limit (ulimit -f) allows";
    case ENAMETOOLONG:
      return "the name is too long";
    case ENXIO:
      return "a named pipe without a reader";
    case EBADF:
      return "the stream is closed";
    case EIO:
      return "an input/output error of the device";
    default:
      break;
  }
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

[[noreturn]] void CannotCreateErrno(const std::string& fileName) {
  CannotCreate(fileName, Reason(errno));
}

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
  if (file.fd < 0) CannotCreateErrno(fileName);
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) CannotCreateErrno(fileName);
  if (!WriteAll(file.fd, bytes) || !file.Close()) CannotCreateErrno(fileName);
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

// A name for this save's temporary that no other run can take: beside the process id (for
// people), 64 random bits, so that runs in other containers or on other machines writing to
// the same network folder (whose process ids this run cannot see) never meet it. Creating
// it exclusively settles the rare clash.
std::string TemporaryName(const std::string& folder) {
  std::uint64_t random = 0;
#if defined(__linux__)
  const bool drawn = ::getrandom(&random, sizeof random, 0) == static_cast<ssize_t>(sizeof random);
#else
  const bool drawn = false;
#endif
  if (!drawn) {
    std::random_device device;
    random = (std::uint64_t{device()} << 32) ^ device();
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  return folder + "/.quellon-" + std::to_string(::getpid()) + "-" + hex + ".tmp";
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
  if (fileName.empty()) CannotCreate(fileName, "the name is empty");
  const FileSizeSignalIgnored fileSizeSignal;
  struct stat st {};
  const bool exists = ::stat(fileName.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) CannotCreate(fileName, Reason(EISDIR));
  if (DescriptorName(fileName) || (exists && !S_ISREG(st.st_mode))) {
    if (!exists) CannotCreate(fileName, Reason(EBADF));  // a closed descriptor
    WriteInPlace(fileName, bytes);
    return;
  }
  // A file that asks not to be written (no write permission for anyone, or none for this
  // user) is not replaced behind its back, as rm asks before removing one.
  if (exists &&
      ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0))
    CannotCreate(fileName, "it is write-protected");
  // A regular file is replaced, wherever it is; through symbolic links the file at their end
  // is replaced (or, for a link to a file not there yet, created), so the links stay.
  std::string target;
  if (exists) {
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr) CannotCreateErrno(fileName);
    target = resolved;
    std::free(resolved);
  } else {
    target = FollowLinks(fileName);
    // Nothing new is made among the system's devices and processes.
    if (SystemFolder(AbsoluteName(target)))
      CannotCreate(fileName, "nothing new is made among the system's devices and processes");
  }

  // A hidden temporary in the target's folder, so the rename stays on one file system. Only
  // this save's own temporary is ever removed: whether another's is left over or still being
  // written (by a run this one cannot see) cannot be told.
  const std::string folder = FolderOf(target);
  std::string temporary;
  Descriptor file;
  for (int attempt = 0; attempt < 10 && file.fd < 0; ++attempt) {
    temporary = TemporaryName(folder);
    file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) CannotCreateErrno(fileName);

  // Each step keeps the first failure's reason.
  int error = 0;
  errno = 0;
  auto step = [&error](bool ok) {
    if (!ok && error == 0) error = errno != 0 ? errno : EIO;
    return ok && error == 0;
  };
  if (exists) {
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    step(::fchmod(file.fd, st.st_mode & 07777) == 0);
    if (error == 0 && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
      (void)!::fchown(file.fd, st.st_uid, st.st_gid);
    }
  }
  step(error == 0 && WriteAll(file.fd, bytes)) && step(::fsync(file.fd) == 0);
  step(file.Close());
  step(error == 0 && ::rename(temporary.c_str(), target.c_str()) == 0);
  if (error != 0) {
    ::unlink(temporary.c_str());
    CannotCreate(fileName, Reason(error));
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) (void)::fsync(dir.fd);
}

#endif

}  // namespace quellon
