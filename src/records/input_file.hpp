/// \brief A sequential input file split into records at line feeds.
#pragma once

#include <string>
#include <string_view>

#include "records/channels.hpp"

namespace fsa {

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
  /// Number of records delivered so far (the line number of the last one).
  long recordNumber() const { return recordNumber_; }

  /// The file opened by name (all zero for memory input).
  const FileIdentity& identity() const { return identity_; }

  /// Ends the run with one of the reader's diagnostics ("... unit %d, file %s").
  [[noreturn]] void fail(std::string_view what) const;
  [[noreturn]] void failEndOfFile() const { fail("end-of-file during read"); }

 private:
  int unit_;
  std::string name_;
  std::string bytes_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
  long recordNumber_ = 0;
  FileIdentity identity_;
};

}  // namespace fsa
