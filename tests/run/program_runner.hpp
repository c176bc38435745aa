// Runs the built fsa program in a scratch directory, for the tests that
// check what a whole run leaves behind.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fsa::testing_support {

struct ProgramResult {
  int status = -1;
  std::string out;  ///< standard output
  std::string err;  ///< standard error: the console
};

/// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// Runs the program with the directory as its working directory.
ProgramResult runProgram(const std::filesystem::path& directory,
                         const std::vector<std::string>& arguments = {});

std::string readFile(const std::filesystem::path& file);

/// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

/// The comma-separated fields of a CSV row that quotes none.
std::vector<std::string> fields(const std::string& row);

/// Every file and folder below a directory with what it holds ("/" for a
/// folder): a run that touches nothing leaves it equal.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

/// Whether a run met an input named like one of its outputs: either it
/// ended normally, or it refused with status 2 and one "fsa: ... would be
/// overwritten" line and left the folder as it was (checked here). Counts
/// the run into `ran` or `refused`; `what` names the command in a failure.
void expectRanOrRefusedUntouched(const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments, const std::string& what,
                                 int& ran, int& refused);

}  // namespace fsa::testing_support
