/*
 * Collects whole records in a buffer and writes them to a descriptor in large pieces, or keeps
 * them there when the channel is in memory. The buffer goes out when it reaches the threshold,
 * after each record if so set, or on flush and close. The destructor closes an owned descriptor
 * but does not flush, so call close or flush before dropping a channel. A failed write ends the
 * run.
 */
#include "records/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "records/run_end.hpp"

namespace fsa {

namespace {
constexpr std::size_t kFlushThreshold = 1 << 16;
}

OutputFile::OutputFile(int unit, std::string name, int fd, bool memory, bool ownsFd)
    : unit_(unit), name_(std::move(name)), fd_(fd), memory_(memory), ownsFd_(ownsFd) {
  // Twice the threshold leaves room for the record that crosses it, so ordinary appends need no
  // reallocation.
  if (!memory_) buffer_.reserve(2 * kFlushThreshold);
}

OutputFile OutputFile::open(int unit, const std::string& name, bool emptyNow) {
  // Without O_TRUNC the earlier content survives the open and is cut by writeRecord.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (emptyNow ? O_TRUNC : 0);
  int fd = name.empty() ? (errno = ENOENT, -1) : ::open(name.c_str(), flags, 0666);
  if (fd < 0) {
    endRun(kExitRefused,
           "cannot open " + name + " (unit " + std::to_string(unit) + "): " + std::strerror(errno));
  }
  return OutputFile(unit, name, fd, false, true);
}

OutputFile OutputFile::console() {
  // ownsFd is false, so neither close nor the destructor closes the process's standard error.
  OutputFile out(kConsoleUnit, "standard error", STDERR_FILENO, false, false);
  out.cut_ = true;  // the console is never cut
  out.flushEachRecord_ = true;
  return out;
}

OutputFile OutputFile::inMemory(int unit, std::string name) {
  return OutputFile(unit, std::move(name), -1, true, false);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : unit_(other.unit_),
      name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      memory_(other.memory_),
      ownsFd_(std::exchange(other.ownsFd_, false)),
      cut_(other.cut_),
      flushEachRecord_(other.flushEachRecord_),
      discarding_(other.discarding_),
      buffer_(std::move(other.buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // Records still buffered in the target are replaced, not written; flush it beforehand if they
    // matter.
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    unit_ = other.unit_;
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    memory_ = other.memory_;
    ownsFd_ = std::exchange(other.ownsFd_, false);
    cut_ = other.cut_;
    flushEachRecord_ = other.flushEachRecord_;
    discarding_ = other.discarding_;
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

FileIdentity OutputFile::identity() const {
  struct stat info {};
  if (memory_ || fd_ < 0 || ::fstat(fd_, &info) != 0) return {};
  return FileIdentity{info.st_dev, info.st_ino, S_ISCHR(info.st_mode)};
}

void OutputFile::failWrite(int error) const {
  endRun(kExitRefused, "cannot write " + name_ + " (unit " + std::to_string(unit_) +
                           "): " + std::strerror(error));
}

void OutputFile::writeRecord(std::string_view text) {
  if (discarding_) return;
  if (!cut_) {
    cut_ = true;
    if (!memory_) {
      // Only a regular file can be cut; devices and pipes are written as they are.
      struct stat info;
      // The cut leaves the file offset alone; it is still 0 here, as no record has been written
      // yet.
      if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd_, 0) != 0) {
        failWrite(errno);
      }
    }
  }
  buffer_.append(text);
  buffer_.append("\r\n");
  if (!memory_ && (flushEachRecord_ || buffer_.size() >= kFlushThreshold)) flush();
}

void OutputFile::flush() {
  // A memory channel's buffer is its contents and must not be cleared. After close fd_ is -1,
  // which also ends here.
  if (memory_ || fd_ < 0) return;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      // Emptied before the run ends, so that a later flush does not retry the same bytes; errno is
      // saved first because other calls may change it.
      buffer_.clear();
      failWrite(error);
    }
    // write may take fewer bytes than offered, so the loop goes on from where it stopped.
    done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

void OutputFile::close() {
  flush();
  if (ownsFd_ && fd_ >= 0) {
    // Cleared before the system call, so that the destructor cannot close the same number again
    // even when this close reports an error.
    int fd = std::exchange(fd_, -1);
    ownsFd_ = false;
    if (::close(fd) != 0) failWrite(errno);
  }
}

}  // namespace fsa
