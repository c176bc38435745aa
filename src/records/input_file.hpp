/// \brief A sequential input file split into records at line feeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/channels.hpp"
#include "records/source_position.hpp"

namespace fsa {

/// Something a read noticed that reads without error but is most likely a
/// slip: values left over after a record, a comma between two digits.
struct ReadNote {
  SourcePosition where;
  std::string text;
};

/// How much of a file a reader takes before it calls the file wrong. A
/// deck's lines hold a few dozen characters and a TOML file a few lines an
/// item; a file far beyond that (a device, a log, a disk image named by
/// mistake) is refused before it fills the memory.
struct ReadLimits {
  std::size_t longestLine = std::string::npos;
  std::size_t largestFile = std::string::npos;
};
inline constexpr std::size_t kLongestDeckLine = 10000;
inline constexpr std::size_t kLargestTextFile = std::size_t{64} << 20;
inline constexpr ReadLimits kDeckLimits{kLongestDeckLine, std::string::npos};
inline constexpr ReadLimits kTomlLimits{std::string::npos, kLargestTextFile};

/// Why an input file is refused before it is read: it is not a regular
/// file (a device, pipe or socket, which may never end), or it is larger
/// than `limits` allow. Empty when it may be read; `fd` is open on it.
std::string unreadableFile(int fd, const ReadLimits& limits);

/// Reads an open file to its end onto `bytes`; returns empty, or why the
/// read failed ("Input/output error") or was stopped by a limit ("line 3 is
/// longer than 10000 characters").
std::string readAllBytes(int fd, std::string& bytes, const ReadLimits& limits = {});

/// An input file held whole in memory and handed out record by record.
///
/// A record is the bytes up to a line feed; one carriage return before the
/// line feed is dropped. A last line without a line feed is not a record, and
/// a record holding only the character 26 is the end of the file.
class InputFile {
 public:
  InputFile(int unit, std::string name, std::string bytes);

  /// Opens a file by name; a missing file is created empty. Ends the run
  /// (status 2) when the file cannot be opened or read.
  static InputFile open(int unit, const std::string& name);

  /// Delivers the next record, or false at the end of the file.
  bool nextRecord(std::string_view& record);

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  /// The file's bytes as held, every record a view into them.
  const std::string& bytes() const { return bytes_; }
  /// Number of records delivered so far (the line number of the last one).
  long recordNumber() const { return recordNumber_; }

  /// The file opened by name (all zero for memory input).
  const FileIdentity& identity() const { return identity_; }

  /// Where a view into the record last delivered starts.
  SourcePosition positionOf(std::string_view inRecord) const;
  /// The position of the line last delivered (column 0: the whole line).
  SourcePosition lastLine() const { return {static_cast<int32_t>(recordNumber_), 0}; }
  /// True when the file ends in a line without a line feed, which is
  /// therefore not a record; known once the reader has met the end.
  bool endsInUnterminatedLine() const { return unterminatedTail_; }

  /// Where the values of the last free-format read stood, item by item; a
  /// null value has no column, an item left unread by a slash points at the
  /// slash. Items after the sixteenth are not tracked.
  static constexpr std::size_t kTrackedItems = 16;
  void clearItemPositions() { itemPositions_.fill(SourcePosition{}); }
  void noteItemPosition(std::size_t item, SourcePosition where) {
    if (item < kTrackedItems) itemPositions_[item] = where;
  }
  SourcePosition itemPosition(std::size_t item) const {
    return item < kTrackedItems ? itemPositions_[item] : SourcePosition{};
  }

  /// Ends the run with one of the reader's diagnostics ("... unit %d, file %s"),
  /// followed by ": detail" when there is one.
  /// Where the reader leaves its notes; none (a null sink) in a run, which
  /// then pays one test per read for them.
  void collectNotes(std::vector<ReadNote>* sink) { notes_ = sink; }
  std::vector<ReadNote>* notes() const { return notes_; }

  /// `item` names the item at fault ("layer 1: unit weight") when the
  /// detail names one, for a reader of the end that wants it as data.
  [[noreturn]] void failAt(SourcePosition where, std::string_view what, std::string_view detail,
                           std::string item = {}) const;
  [[noreturn]] void failEndOfFile() const { failEndOfFile(""); }
  /// The end of the file met by a read that still needed values: names the
  /// last line read, what was being read, and a last line that has no line
  /// feed and so was not read.
  [[noreturn]] void failEndOfFile(std::string_view whatWasRead) const;

 private:
  int unit_;
  std::string name_;
  std::string bytes_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
  bool unterminatedTail_ = false;
  bool endMark_ = false;
  long recordNumber_ = 0;
  std::string_view record_;  // the record last delivered
  std::array<SourcePosition, kTrackedItems> itemPositions_{};
  std::vector<ReadNote>* notes_ = nullptr;
  FileIdentity identity_;
};

}  // namespace fsa
