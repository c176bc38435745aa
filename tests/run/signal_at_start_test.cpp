// A signal in the first milliseconds of a run, while the libraries the
// program links are initialised: it ends the run with the program's own
// status and line, never by the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

/// Sets an environment variable for the runs of one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

TEST(SignalAtStart, EndsWithTheProgramsStatusAndOneLine) {
  struct Case {
    int signal;
    const char* name;
  };
  ScratchDirectory dir;
  dir.write("deck.dat", readFile(std::string(FSA_EXAMPLES) + "/warehouse-us/deck.dat"));
  // The preloaded library comes ahead of AddressSanitizer's in the list of
  // libraries, which is harmless here: it allocates nothing.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const ScopedVariable order(
      "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  const ScopedVariable preload("LD_PRELOAD", FSA_SIGNAL_AT_LOAD_LIBRARY);
  for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(c.name);
    const ScopedVariable signal("FSA_SIGNAL_AT_LOAD", std::to_string(c.signal));
    // Repeated: the signal waits for the program, whenever its thread runs.
    for (int run = 0; run < 5; ++run) {
      const auto result = runProgram(dir.path(), {"deck.dat", "-o", "out" + std::to_string(run)});
      EXPECT_EQ(result.status, 2) << run;
      std::vector<std::string> said;
      for (const std::string& line : lines(result.err)) {
        if (line.starts_with("fsa: ")) said.push_back(line);
      }
      EXPECT_EQ(said, std::vector<std::string>{std::string("fsa: interrupted by ") + c.name +
                                               "; the pictures, JSON, CSV, HTML and study files "
                                               "not yet complete were removed"})
          << run;
    }
  }
}

}  // namespace
}  // namespace fsa
