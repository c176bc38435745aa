// Inputs that would never end or fill the memory are refused by name before
// they are read: a device, a pipe, a TOML file beyond 64 MB; wherever the
// program reads a deck, names.dat, a time file or a study file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::kSmallDeck;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

TEST(TextFile, EndlessAndHugeInputsAreRefusedBeforeTheyAreRead) {
  const std::string device = "not a regular file (a device, pipe or socket)";
  struct Case {
    std::vector<std::string> arguments;
    std::string names;  ///< names.dat, for the run without arguments
    std::string diagnostic;
  };
  const Case cases[] = {
      {{"/dev/zero"}, "", "fsa: cannot read /dev/zero: " + device},
      {{"check", "/dev/zero"}, "", "fsa: cannot read /dev/zero: " + device},
      {{"site.dat", "--time", "/dev/zero"}, "", "fsa: cannot read /dev/zero: " + device},
      {{"study", "/dev/zero"}, "", "fsa: cannot read /dev/zero: " + device},
      {{"study", "zero.toml"},
       "",
       "fsa: zero.toml:1:8: cannot read /dev/zero: " + device + " (deck)"},
      {{"pipe.dat"}, "", "fsa: cannot read pipe.dat: " + device},
      {{}, "/dev/zero\nr.txt\ns.txt\np.txt\n", "fsa: cannot read /dev/zero (unit 5): " + device},
      {{}, "pipe.dat\nr.txt\ns.txt\np.txt\n", "fsa: cannot read pipe.dat (unit 5): " + device},
      {{"site.dat", "--time", "big.toml"}, "", "fsa: cannot read big.toml: larger than 64 MB"},
      {{"study", "big.toml"}, "", "fsa: cannot read big.toml: larger than 64 MB"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("site.dat", kSmallDeck);
    dir.write("zero.toml",
              "deck = \"/dev/zero\"\n[sampling]\nmethod = \"sweep\"\n[[variable]]\n"
              "item = \"layer.1.bottom\"\nvalues = [4.0]\n");
    // A pipe no program writes to: opening it to read would wait for ever.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.dat").c_str(), 0600), 0);
    // One byte beyond the limit, without taking the disk space.
    dir.write("big.toml", "");
    fs::resize_file(dir.path() / "big.toml", (std::uintmax_t{64} << 20) + 1);
    if (!c.names.empty()) dir.write("names.dat", c.names);
    const auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.diagnostic;
    EXPECT_EQ(run.err, c.diagnostic + "\n");
  }
}

}  // namespace
}  // namespace fsa
