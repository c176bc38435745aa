/// \brief A sequential output file that receives whole records.
#pragma once

#include <string>
#include <string_view>

#include "records/channels.hpp"

namespace fsa {

/// An output channel: a file opened by name, the console, or a memory
/// buffer (tests and fuzzing).
///
/// A file opened by name keeps its earlier content until the first record is
/// written; that record cuts the file, so a file that receives nothing is left
/// exactly as it was. Every record ends with carriage return and line feed.
class OutputFile {
 public:
  /// Opens or creates the file; ends the run (status 2) when it cannot.
  /// With `emptyNow` the file is emptied as it opens, rather than by its
  /// first record, so that nothing of an earlier run survives an early end.
  static OutputFile open(int unit, const std::string& name, bool emptyNow = false);
  /// The console: the standard error stream, written record by record.
  static OutputFile console();
  /// A channel that collects its records in memory.
  static OutputFile inMemory(int unit, std::string name);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Writes one record: the text followed by the line terminator.
  void writeRecord(std::string_view text);

  /// Hands every record so far to the system, so that a watcher sees it.
  void flush();
  /// Flushes and closes; a closed channel receives nothing more.
  void close();

  /// Writes each record through to the system as it is written.
  void setFlushEachRecord(bool on) { flushEachRecord_ = on; }
  /// From now on records are dropped (a quiet console after the start-up).
  void discardRecords() { discarding_ = true; }

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  /// The file opened by name (all zero for the console and memory channels).
  FileIdentity identity() const;
  /// What a memory channel holds.
  const std::string& contents() const { return buffer_; }

 private:
  OutputFile(int unit, std::string name, int fd, bool memory, bool ownsFd);
  [[noreturn]] void failWrite(int error) const;

  int unit_ = 0;
  std::string name_;
  int fd_ = -1;
  bool memory_ = false;
  bool ownsFd_ = false;
  bool cut_ = false;  // the first record has been written (and the file cut)
  bool flushEachRecord_ = false;
  bool discarding_ = false;
  std::string buffer_;
};

}  // namespace fsa
