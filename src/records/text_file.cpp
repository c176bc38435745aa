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

TextFile loadTextFile(const std::string& fileName, const char* kind, const ReadLimits& limits) {
  TextFile file;
  // Many programs take "-" for standard input; this one reads only named
  // files, and says so rather than look for a file called "-".
  if (fileName == "-") {
    file.refusal =
        std::string("cannot open -: ") + kind + " is read from a file, not from standard input";
    return file;
  }
  const auto refuse = [&](const char* verb, const std::string& why) {
    file.refusal = std::string("cannot ") + verb + " " + fileName + ": " + why;
    return file;
  };
  // Not blocking at the open: a pipe without a writer is refused, not waited for.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse("open", std::strerror(errno));
  // A folder opens read-only and fails only at the read: it is refused as a
  // name that cannot be opened, which is what the engineer has to fix.
  if (std::string why = unreadableFile(fd, limits); !why.empty()) {
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return refuse(folder ? "open" : "read", why);
  }
  std::string bytes;
  if (std::string why = readAllBytes(fd, bytes, limits); !why.empty()) {
    ::close(fd);
    return refuse("read", why);
  }
  ::close(fd);
  file.bytes = std::move(bytes);
  return file;
}

std::string readTextFile(const std::string& fileName, const char* kind, const ReadLimits& limits) {
  TextFile file = loadTextFile(fileName, kind, limits);
  if (!file.bytes) endRun(kExitRefused, std::move(file.refusal));
  return std::move(*file.bytes);
}

}  // namespace fsa
