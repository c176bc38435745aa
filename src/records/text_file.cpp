#include "records/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "records/input_file.hpp"
#include "records/run_end.hpp"

namespace fsa {

TextFile loadTextFile(const std::string& fileName, const char* kind) {
  TextFile file;
  // Many programs take "-" for standard input; this one reads only named
  // files, and says so rather than look for a file called "-".
  if (fileName == "-") {
    file.refusal =
        std::string("cannot open -: ") + kind + " is read from a file, not from standard input";
    return file;
  }
  const auto refuse = [&](const char* verb, int error) {
    file.refusal = std::string("cannot ") + verb + " " + fileName + ": " + std::strerror(error);
    return file;
  };
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse("open", errno);
  // A folder opens read-only and fails only at the read: it is refused as a
  // name that cannot be opened, which is what the engineer has to fix.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse("open", error);
  }
  std::string bytes;
  if (const int error = readAllBytes(fd, bytes); error != 0) {
    ::close(fd);
    return refuse("read", error);
  }
  ::close(fd);
  file.bytes = std::move(bytes);
  return file;
}

std::string readTextFile(const std::string& fileName, const char* kind) {
  TextFile file = loadTextFile(fileName, kind);
  if (!file.bytes) endRun(kExitRefused, std::move(file.refusal));
  return std::move(*file.bytes);
}

}  // namespace fsa
