/*
 * Loads an input file whole into memory, then cuts it into records on demand. Opening checks the
 * descriptor, reads it to the end and closes it, so later calls work on the held bytes alone.
 * Delivering a record moves a shared position and line count; meeting the end sets flags that the
 * end-of-file diagnostic turns into its explanation, so that diagnostic belongs after a failed
 * delivery.
 */
#include "records/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "records/run_end.hpp"

namespace fsa {

InputFile::InputFile(int unit, std::string name, std::string bytes)
    : unit_(unit), name_(std::move(name)), bytes_(std::move(bytes)) {}

std::string unreadableFile(int fd, const ReadLimits& limits) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file (a device, pipe or socket)";
  // st_size is signed, so it is cast before the comparison; under the default limit, the largest
  // size_t, no file counts as too large.
  if (static_cast<std::uintmax_t>(info.st_size) > limits.largestFile) {
    return "larger than " + std::to_string(limits.largestFile >> 20) + " MB";
  }
  return {};
}

std::string readAllBytes(int fd, std::string& bytes, const ReadLimits& limits) {
  char buffer[65536];
  // The line start and line number outlive each pass of the loop, so a line split over several
  // reads is still measured whole.
  std::size_t lineStart = bytes.size();
  long line = 1;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) return {};
    const std::size_t from = bytes.size();
    bytes.append(buffer, static_cast<std::size_t>(got));
    // Tested again while reading, as the file may have grown since its size was checked.
    if (bytes.size() > limits.largestFile) {
      return "larger than " + std::to_string(limits.largestFile >> 20) + " MB";
    }
    if (limits.longestLine == std::string::npos) continue;
    for (std::size_t at = bytes.find('\n', from); at != std::string::npos;
         at = bytes.find('\n', at + 1)) {
      // A carriage return before the line feed is not counted: for "ab", CR, LF from offset 0 the
      // line feed is at 3, giving 3 - 0 - 1 = 2.
      const std::size_t length = at - lineStart - (at > lineStart && bytes[at - 1] == '\r');
      // Leaves lineStart on the overlong line, so the test after the loop reports it under its own
      // number.
      if (length > limits.longestLine) break;
      lineStart = at + 1;
      ++line;
    }
    if (bytes.size() - lineStart > limits.longestLine) {
      return "line " + std::to_string(line) + " is longer than " +
             std::to_string(limits.longestLine) + " characters";
    }
  }
}

InputFile InputFile::open(int unit, const std::string& name) {
  auto refuse = [&](const char* verb) {
    endRun(kExitRefused, "cannot " + std::string(verb) + " " + name + " (unit " +
                             std::to_string(unit) + "): " + std::strerror(errno));
  };
  if (name.empty()) {
    // refuse takes its reason from errno, which no system call has set here.
    errno = ENOENT;
    refuse("open");
  }
  // Not blocking at the open: a pipe without a writer is refused, not waited for.
  int fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) refuse("open");
  struct stat info {};
  if (::fstat(fd, &info) != 0) refuse("open");
  const auto refuseRead = [&](const std::string& why) {
    ::close(fd);
    endRun(kExitRefused, "cannot read " + name + " (unit " + std::to_string(unit) + "): " + why);
  };
  // No size limit applies to a deck; kDeckLimits caps only the line length, during the read.
  if (std::string why = unreadableFile(fd, {}); !why.empty()) refuseRead(why);
  std::string bytes;
  if (std::string why = readAllBytes(fd, bytes, kDeckLimits); !why.empty()) refuseRead(why);
  ::close(fd);
  InputFile file(unit, name, std::move(bytes));
  file.identity_ = FileIdentity{info.st_dev, info.st_ino, S_ISCHR(info.st_mode)};
  return file;
}

bool InputFile::nextRecord(std::string_view& record) {
  if (atEnd_) return false;
  std::size_t end = bytes_.find('\n', position_);
  if (end == std::string::npos) {
    // position_ stays at the start of the tail, where failEndOfFile later looks for carriage
    // returns.
    atEnd_ = true;
    unterminatedTail_ = position_ < bytes_.size();
    return false;
  }
  std::string_view line(bytes_.data() + position_, end - position_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The mark is not counted as a record, so its line is recordNumber_ + 1, and bytes after it are
  // not delivered.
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

void InputFile::failAt(SourcePosition where, std::string_view what, std::string_view detail,
                       std::string item) const {
  std::string message = std::string(what) + ", unit " + std::to_string(unit_) + ", file " + name_;
  if (!detail.empty()) message += ": " + std::string(detail);
  endRunAt(kExitRefused, where, std::move(message), std::move(item));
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
