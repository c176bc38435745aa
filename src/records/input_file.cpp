#include "records/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/run_end.hpp"

namespace fsa {

InputFile::InputFile(int unit, std::string name, std::string bytes)
    : unit_(unit), name_(std::move(name)), bytes_(std::move(bytes)) {}

InputFile InputFile::open(int unit, const std::string& name) {
  auto refuse = [&](const char* verb) {
    endRun(kExitRefused, "cannot " + std::string(verb) + " " + name + " (unit " +
                             std::to_string(unit) + "): " + std::strerror(errno));
  };
  if (name.empty()) {
    errno = ENOENT;
    refuse("open");
  }
  int fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) refuse("open");
  struct stat info {};
  if (::fstat(fd, &info) != 0) refuse("open");
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      errno = saved;
      refuse("read");
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  InputFile file(unit, name, std::move(bytes));
  file.identity_ = FileIdentity{info.st_dev, info.st_ino, S_ISCHR(info.st_mode)};
  return file;
}

bool InputFile::nextRecord(std::string_view& record) {
  if (atEnd_) return false;
  std::size_t end = bytes_.find('\n', position_);
  if (end == std::string::npos) {
    atEnd_ = true;
    return false;
  }
  std::string_view line(bytes_.data() + position_, end - position_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() == 1 && line[0] == '\x1a') {
    atEnd_ = true;
    return false;
  }
  position_ = end + 1;
  ++recordNumber_;
  record = line;
  return true;
}

void InputFile::fail(std::string_view what) const {
  endRun(kExitRefused, std::string(what) + ", unit " + std::to_string(unit_) + ", file " + name_);
}

}  // namespace fsa
