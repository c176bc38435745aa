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

int readAllBytes(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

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
  if (const int error = readAllBytes(fd, bytes); error != 0) {
    ::close(fd);
    errno = error;
    refuse("read");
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
    unterminatedTail_ = position_ < bytes_.size();
    return false;
  }
  std::string_view line(bytes_.data() + position_, end - position_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() == 1 && line[0] == '\x1a') {
    atEnd_ = true;
    endMark_ = true;
    return false;
  }
  position_ = end + 1;
  ++recordNumber_;
  record_ = line;
  record = line;
  return true;
}

SourcePosition InputFile::positionOf(std::string_view inRecord) const {
  return {static_cast<int32_t>(recordNumber_),
          static_cast<int32_t>(inRecord.data() - record_.data()) + 1};
}

void InputFile::failAt(SourcePosition where, std::string_view what, std::string_view detail) const {
  std::string message = std::string(what) + ", unit " + std::to_string(unit_) + ", file " + name_;
  if (!detail.empty()) message += ": " + std::string(detail);
  endRunAt(kExitRefused, where, std::move(message));
}

void InputFile::failEndOfFile(std::string_view whatWasRead) const {
  std::string detail;
  if (!whatWasRead.empty()) detail = "the deck ends while reading " + std::string(whatWasRead);
  auto note = [&detail](const std::string& text) { detail += (detail.empty() ? "" : "; ") + text; };
  SourcePosition where = lastLine();
  if (endMark_) {
    // The line that ended the reading is the mark itself.
    where = SourcePosition{static_cast<int32_t>(recordNumber_ + 1), 0};
    note("line " + std::to_string(recordNumber_ + 1) +
         " holds the end-of-file character (code 26)");
  } else if (unterminatedTail_) {
    // The bytes after the last line feed are there, but they are no record.
    // Carriage returns alone end no line here: a file saved with them holds
    // all its lines in this one.
    const bool carriageReturns = bytes_.find('\r', position_) != std::string::npos;
    note("line " + std::to_string(recordNumber_ + 1) + " has no line end" +
         (carriageReturns ? " (it holds carriage returns but no line feed)" : "") +
         ", so it is not read");
    if (recordNumber_ == 0) where = SourcePosition{1, 0};
  } else if (recordNumber_ == 0) {
    note("the file is empty");
  }
  failAt(where, "end-of-file during read", detail);
}

}  // namespace fsa
