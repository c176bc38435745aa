#include "records/whole_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "records/run_end.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// A temporary file that is not yet in place.
struct Temporary {
  std::string name;
  std::string final;
  const HeldFiles* heldBy = nullptr;
};

/// Every temporary file of the process, so that a signal can remove them.
/// The thread that takes the signals holds the lock until the process is
/// gone, so no temporary is made or renamed after it has cleaned up.
struct Temporaries {
  std::mutex lock;
  std::map<std::uint64_t, Temporary> files;
  std::uint64_t next = 0;
};

Temporaries& temporaries() {
  // Never destroyed: a signal may arrive while the program exits.
  static Temporaries* all = new Temporaries;
  return *all;
}

thread_local HeldFiles* heldFiles = nullptr;

/// The exit status once the run's end is decided; -1 before.
std::atomic<int> decidedStatus{-1};

[[noreturn]] void failWrite(const std::string& file, int error) {
  endRun(kExitRefused, "cannot write " + file + ": " + std::strerror(error));
}

/// Creates a temporary beside `file`, named after it with a leading dot so
/// that listings and the patterns of the outputs pass it by.
std::pair<std::uint64_t, int> createTemporary(const fs::path& file) {
  const fs::path folder = file.parent_path();
  // Keep the temporary's name within the 255 bytes a file name may have.
  const std::string base = file.filename().string().substr(0, 200);
  Temporaries& all = temporaries();
  const std::lock_guard<std::mutex> guard(all.lock);
  for (;;) {
    const std::uint64_t id = all.next++;
    const std::string name = (folder / ("." + base + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(id) + ".tmp"))
                                 .string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) failWrite(file.string(), errno);
    all.files.emplace(id, Temporary{name, file.string(), heldFiles});
    return {id, fd};
  }
}

void removeTemporary(std::uint64_t id) {
  Temporaries& all = temporaries();
  const std::lock_guard<std::mutex> guard(all.lock);
  const auto found = all.files.find(id);
  if (found == all.files.end()) return;
  ::unlink(found->second.name.c_str());
  all.files.erase(found);
}

/// Renames a temporary into place; returns 0 or the errno of the failure.
/// Replace::never takes the name only while no file holds it, in one step.
int placeTemporary(const Temporary& file, Replace replace) {
  if (replace == Replace::existing) {
    return ::rename(file.name.c_str(), file.final.c_str()) == 0 ? 0 : errno;
  }
  if (::renameat2(AT_FDCWD, file.name.c_str(), AT_FDCWD, file.final.c_str(), RENAME_NOREPLACE) ==
      0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot rename without replacing can still link.
  if (::link(file.name.c_str(), file.final.c_str()) != 0) return errno;
  ::unlink(file.name.c_str());
  return 0;
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGXFSZ";
  }
}

[[noreturn]] void takeSignals(sigset_t signals) {
  for (;;) {
    siginfo_t info{};
    if (::sigwaitinfo(&signals, &info) < 0) continue;
    // A write beyond the file size limit sends SIGXFSZ from this process
    // itself, and fails with "File too large": that failure ends the run
    // and removes the temporary, with its own line.
    if (info.si_signo == SIGXFSZ && info.si_pid == ::getpid()) continue;
    if (const int status = decidedStatus.load(); status >= 0) ::_exit(status);
    Temporaries& all = temporaries();
    all.lock.lock();  // held until the process is gone
    for (const auto& [id, file] : all.files) ::unlink(file.name.c_str());
    const std::string line = std::string("fsa: interrupted by ") + signalName(info.si_signo) +
                             "; the pictures, JSON, CSV, HTML and study files not yet complete "
                             "were removed\n";
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t put = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(kExitRefused);
  }
}

}  // namespace

void writeWholeFile(const fs::path& file, std::string_view bytes, Replace replace) {
  const std::string name = file.string();
  struct stat info {};
  if (replace == Replace::never && ::lstat(name.c_str(), &info) == 0) {
    endRun(kExitRefused, name + " exists; it is not replaced; nothing was written");
  }
  const auto [id, fd] = createTemporary(file);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      const int error = errno;
      ::close(fd);
      removeTemporary(id);
      failWrite(name, error);
    }
    done += static_cast<std::size_t>(put);
  }
  // A full disk often shows only when the file is closed.
  if (::close(fd) != 0) {
    const int error = errno;
    removeTemporary(id);
    failWrite(name, error);
  }
  if (heldFiles != nullptr) return;
  Temporaries& all = temporaries();
  int error = 0;
  {
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.files.find(id);
    error = placeTemporary(found->second, replace);
    if (error != 0) ::unlink(found->second.name.c_str());
    all.files.erase(found);
  }
  if (error == EEXIST) {
    endRun(kExitRefused, name + " exists; it is not replaced; nothing was written");
  }
  if (error != 0) failWrite(name, error);
}

HeldFiles::HeldFiles() : outer_(std::exchange(heldFiles, this)) {}

HeldFiles::~HeldFiles() {
  heldFiles = outer_;
  if (committed_) return;
  Temporaries& all = temporaries();
  const std::lock_guard<std::mutex> guard(all.lock);
  for (auto file = all.files.begin(); file != all.files.end();) {
    if (file->second.heldBy != this) {
      ++file;
      continue;
    }
    ::unlink(file->second.name.c_str());
    file = all.files.erase(file);
  }
}

void HeldFiles::commit() {
  Temporaries& all = temporaries();
  std::string failed;
  int error = 0;
  {
    const std::lock_guard<std::mutex> guard(all.lock);
    std::vector<const Temporary*> placed;
    for (const auto& [id, file] : all.files) {
      if (file.heldBy != this) continue;
      error = placeTemporary(file, Replace::existing);
      if (error != 0) {
        failed = file.final;
        break;
      }
      placed.push_back(&file);
    }
    // One that cannot be placed takes the others with it.
    if (error != 0) {
      for (const Temporary* file : placed) ::unlink(file->final.c_str());
    }
    for (auto file = all.files.begin(); file != all.files.end();) {
      if (file->second.heldBy != this) {
        ++file;
        continue;
      }
      if (error != 0) ::unlink(file->second.name.c_str());
      file = all.files.erase(file);
    }
  }
  committed_ = true;
  if (error != 0) failWrite(failed, error);
}

namespace {

sigset_t interruptSignals() {
  sigset_t signals;
  ::sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) ::sigaddset(&signals, signal);
  return signals;
}

}  // namespace

void blockInterrupts() {
  const sigset_t signals = interruptSignals();
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void endOnInterrupt() {
  const sigset_t signals = interruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(takeSignals, signals).detach();
}

void endingWith(int status) {
  decidedStatus.store(status);
}

}  // namespace fsa
