/*
 * Gives tests a throwaway folder, starts the built program inside it as a child process, and
 * reports what the run printed and changed. A test fills a folder through ScratchDirectory, takes
 * a snapshot, calls runProgram and compares a second snapshot with the first. The captured output
 * is kept in files outside that folder, so capturing never shows up as a change.
 */
#include "run/program_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fsa::testing_support {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
  // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string and holds the
  // real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "fsa-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overloads keep the destructor from throwing; owner rights are added back first,
  // since a folder left without them could not be emptied.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file << content;
}

std::string ScratchDirectory::read(const std::string& name) const {
  return readFile(path_ / name);
}

bool ScratchDirectory::exists(const std::string& name) const {
  return fs::exists(path_ / name);
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

ProgramResult runProgram(const fs::path& directory, const std::vector<std::string>& arguments) {
  // Named from the parent's process id before the fork, so both processes agree on the paths.
  // Later calls in the same process reuse them, hence O_TRUNC.
  fs::path outFile = fs::temp_directory_path() / ("fsa-out-" + std::to_string(::getpid()));
  fs::path errFile = fs::temp_directory_path() / ("fsa-err-" + std::to_string(::getpid()));
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(directory.c_str()) != 0) {
      ::_exit(127);
    }
    std::vector<char*> argv;
    std::string program = FSA_BINARY;
    argv.push_back(program.data());
    // argv holds bare pointers into these strings, so they must stay alive and unchanged until
    // execv.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramResult result;
  // An exit code is passed on as it is; death by signal 11 gives 128 + 11 = 139. 127 also arises
  // when the child's setup or execv fails.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outFile);
  result.err = readFile(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return result;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream in(row);
  // An empty field in the middle is kept, but one after a final comma is not: "a,,b" gives three
  // fields, "a," gives one.
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  return out;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Links to files are read through, so a change to their target shows under each name.
    files[std::filesystem::relative(entry.path(), root).string()] =
        entry.is_directory() ? "/" : readFile(entry.path());
  }
  return files;
}

void expectRanOrRefusedUntouched(const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments, const std::string& what,
                                 int& ran, int& refused) {
  const auto before = snapshot(folder);
  const ProgramResult run = runProgram(folder, arguments);
  // Any status other than 0 counts as refused, even if the checks below then fail.
  if (run.status == 0) {
    ++ran;
    return;
  }
  ++refused;
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(run.err.starts_with("fsa: ")) << run.err;
  EXPECT_NE(run.err.find("would be overwritten"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(folder), before) << "a refused " << what << " touches nothing";
}

}  // namespace fsa::testing_support
