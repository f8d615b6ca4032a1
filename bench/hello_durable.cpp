// The start-up floor: a static program that writes its (empty) output the durable way the
// program saves a results file: a temporary beside it, its data synced, then renamed.
//   hello_durable OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string target = argv[1];
  const std::string temporary = target + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  if (::fsync(fd) != 0 || ::close(fd) != 0) return 1;
  if (::rename(temporary.c_str(), target.c_str()) != 0) return 1;
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  std::puts("hello");
  return 0;
}
