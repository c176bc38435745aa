// A names.dat run given options: checked as a DECK run is, so that no
// output overwrites the deck, names.dat or the time file, whatever names.dat
// names and however (a link, another spelling); and nothing is touched
// before the options are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::kSmallDeck;
using testing_support::lines;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// kSmallDeck's one layer as a consolidating clay.
const std::string kTime = "[layer.1]\ncv = 0.5\nbottom = \"impermeable\"\n";

/// A folder with the deck, the time file, a symbolic and a hard link to the
/// time file, and names.dat naming the four files given.
void prepare(const ScratchDirectory& dir, const std::vector<std::string>& names) {
  dir.write("deck.dat", kSmallDeck);
  dir.write("time.toml", kTime);
  fs::create_symlink("time.toml", dir.path() / "link.txt");
  fs::create_hard_link(dir.path() / "time.toml", dir.path() / "hard.txt");
  std::string list;
  for (const std::string& name : names) list += name + "\n";
  dir.write("names.dat", list);
}

TEST(NamesListRun, WithOptionsNoOutputMayOverwriteAnInput) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  const std::string run = "; nothing was run\n";
  const Case cases[] = {
      {{"deck.dat", "time.toml", "r", "p"},
       {"--time", "time.toml", "--csv", "."},
       "fsa: the time file time.toml would be overwritten by time.toml, the report file of deck "
       "deck.dat" +
           run},
      {{"deck.dat", "link.txt", "r", "p"},
       {"--time", "time.toml", "--json", "j"},
       "fsa: the time file time.toml would be overwritten by link.txt, the report file of deck "
       "deck.dat" +
           run},
      {{"deck.dat", "r", "hard.txt", "p"},
       {"--time", "time.toml", "-q"},
       "fsa: the time file time.toml would be overwritten by hard.txt, the results data file of "
       "deck deck.dat" +
           run},
      {{"deck.dat", "r", "p", "./sub/../time.toml"},
       {"--time", "time.toml", "--html", "h"},
       "fsa: the time file time.toml would be overwritten by ./sub/../time.toml, the progress "
       "file of deck deck.dat" +
           run},
      // names.dat naming itself, which the manual page says is refused.
      {{"deck.dat", "names.dat", "r", "p"},
       {"--csv", "."},
       "fsa: names.dat would be overwritten by names.dat, the report file of deck deck.dat" + run},
      {{"deck.dat", "r", "p", "deck.dat"},
       {"--jobs", "1"},
       "fsa: deck deck.dat would be overwritten by deck.dat, the progress file of deck deck.dat" +
           run},
      // An extra output onto one of the run's own files, or onto the time file.
      {{"deck.dat", "r", "deck-points.csv", "p"},
       {"--csv", "."},
       "fsa: the results data file deck-points.csv would be overwritten by ./deck-points.csv, "
       "the points CSV of deck deck.dat" +
           run},
      {{"deck.dat", "r", "p", "q"},
       {"--json", ".", "--time", "deck.json"},
       "fsa: the time file deck.json would be overwritten by ./deck.json, the JSON of deck "
       "deck.dat" +
           run},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    prepare(dir, c.names);
    dir.write("deck.json", kTime);
    fs::create_directories(dir.path() / "sub");
    const auto before = snapshot(dir.path());
    const auto result = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 2) << c.diagnostic;
    EXPECT_EQ(result.err, c.diagnostic);
    EXPECT_TRUE(snapshot(dir.path()) == before) << c.diagnostic;
  }
}

TEST(NamesListRun, ARefusedOptionTouchesNoFile) {
  // Without names.dat, a run refused for its options creates none.
  ScratchDirectory dir;
  dir.write("afile", "a file where a folder should go\n");
  const auto result = runProgram(dir.path(), {"--html", "afile"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "fsa: --html: afile is a file, not a folder; nothing was run\n");
  EXPECT_FALSE(dir.exists("names.dat"));
}

/// Random names.dat lines and options over a pool of names that meet each
/// other in every way a folder allows: the same file by another spelling,
/// a symbolic link, a hard link, an extra output's name. Each run is
/// refused or runs; no input is ever changed.
TEST(NamesListRun, RandomCollidingNamesNeverChangeAnInput) {
  const std::vector<std::string> pool = {
      "deck.dat",      "./deck.dat",      "names.dat", "time.toml",     "link.txt",
      "hard.txt",      "r.txt",           "p.txt",     "q.txt",         "deck.json",
      "deck.html",     "deck-points.csv", "out/r.txt", "deck-time.csv", "sub/../names.dat",
      "deck-pairs.csv"};
  const std::vector<std::vector<std::string>> options = {{"--csv", "."},
                                                         {"--json", "."},
                                                         {"--html", "."},
                                                         {"--time", "time.toml"},
                                                         {"-q"},
                                                         {"--json", "out"},
                                                         {"--plots", ".", "--grid", "11"}};
  std::mt19937 random(26);
  int refused = 0;
  int ran = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k) names.push_back(pool[random() % pool.size()]);
    std::vector<std::string> arguments;
    for (const auto& option : options) {
      if (random() % 3 == 0) arguments.insert(arguments.end(), option.begin(), option.end());
    }
    if (arguments.empty()) arguments = options[random() % options.size()];
    std::string described;
    for (const std::string& name : names) described += name + " ";
    for (const std::string& argument : arguments) described += "| " + argument;
    SCOPED_TRACE(described);

    ScratchDirectory dir;
    prepare(dir, names);
    fs::create_directories(dir.path() / "sub");
    fs::create_directories(dir.path() / "out");
    // The run's inputs: names.dat, the deck it names (when there is one;
    // a missing deck is created empty) and the time file given.
    const std::string namesList = dir.read("names.dat");
    const bool deckExists = fs::exists(dir.path() / names[0]);
    const std::string deck = deckExists ? dir.read(names[0]) : "";
    const bool timed = std::find(arguments.begin(), arguments.end(), "--time") != arguments.end();
    const auto before = snapshot(dir.path());
    const auto result = runProgram(dir.path(), arguments);
    ASSERT_GE(result.status, 0);
    ASSERT_LE(result.status, 2) << result.err;
    EXPECT_EQ(dir.read("names.dat"), namesList);
    if (deckExists) {
      EXPECT_EQ(dir.read(names[0]), deck);
    }
    if (timed) {
      EXPECT_EQ(dir.read("time.toml"), kTime);
    }
    int fsaLines = 0;
    for (const std::string& line : lines(result.err)) fsaLines += line.rfind("fsa: ", 0) == 0;
    EXPECT_EQ(fsaLines, result.status == 0 ? 0 : 1) << result.err;
    if (result.err.find("nothing was run") != std::string::npos) {
      EXPECT_TRUE(snapshot(dir.path()) == before);
      ++refused;
    } else {
      ++ran;
    }
  }
  // Both ends were met, so neither check above went unused.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
}

}  // namespace
}  // namespace fsa
