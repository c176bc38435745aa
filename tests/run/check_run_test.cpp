// `fsa check DECK...` and `--strict` as a user meets them: what goes to which
// stream, the exit status, and that neither writes a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::snapshot;

const std::string& kGoodDeck = testing_support::kSmallDeck;
using testing_support::ScratchDirectory;

/// The good deck with one line replaced (lines count from 1).
std::string withLine(int number, const std::string& text) {
  std::string deck = kGoodDeck;
  std::size_t begin = 0;
  for (int k = 1; k < number; ++k) begin = deck.find('\n', begin) + 1;
  const std::size_t end = deck.find('\n', begin);
  return deck.replace(begin, end - begin, text);
}

// A decimal comma in a curve point that still reads: strain 3, pressure 5
// and a value left over.
const std::string kCommaDeck = withLine(9, "3,5 1.0");
// The same slip where it gives a pressure of 0, which ends a run.
const std::string kZeroDeck = withLine(9, "3,0 1.0");
// A one-line title: the unit system is read from the counts and the deck
// falls out of step until a word meets a number.
const std::string kOneLineTitle = kGoodDeck.substr(kGoodDeck.find('\n') + 1);

TEST(CheckCommand, ReportsOnStandardOutputAndWritesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"check", "good.dat"}, 0, "", ""},
      {{"check", "comma.dat"},
       1,
       "comma.dat:9:2: warning: '3,5' reads as 3 and 5; a decimal comma?\n"
       "comma.dat:9:5: warning: 1 value left over after curve 1 point 2: '1.0'\n",
       "fsa: 2 warnings\n"},
      {{"check", "-q", "comma.dat", "good.dat"}, 1, "", "fsa: 2 warnings\n"},
      // The warnings met before the end a run would meet come first.
      {{"check", "zero.dat"},
       1,
       "zero.dat:9:2: warning: '3,0' reads as 3 and 0; a decimal comma?\n"
       "zero.dat:9:5: warning: 1 value left over after curve 1 point 2: '1.0'\n",
       "fsa: zero.dat:9:3: point 2 of compressibility curve 1 (number 1) has a pressure not "
       "greater than 0.0; see the report file\n"
       "fsa: 2 warnings\n"},
      {{"check", "./check"}, 0, "", ""},
      {{"check", "title.dat"},
       2,
       "title.dat:3:3: warning: 3 values left over after the unit system: '1 2 1'\n"
       "title.dat:4:15: warning: 1 value left over after the counts: '1.0'\n",
       "fsa: title.dat:6:1: list-directed I/O syntax error, unit 5, file title.dat: 'CLAY' is "
       "not a number ('C' cannot be part of one) (layer 1: unit weight; the record began on "
       "line 5, so a value may be missing on a line above)\n"
       "fsa: 2 warnings\n"},
      {{"check", "good.dat", "site.dta"},
       2,
       "",
       "fsa: cannot open site.dta: No such file or directory\n"
       "fsa: 1 of 2 decks failed: site.dta (2)\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("good.dat", kGoodDeck);
    dir.write("check", kGoodDeck);
    dir.write("comma.dat", kCommaDeck);
    dir.write("title.dat", kOneLineTitle);
    dir.write("zero.dat", kZeroDeck);
    const auto before = snapshot(dir.path());
    const auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1];
    EXPECT_EQ(run.out, c.out) << c.arguments[1];
    EXPECT_EQ(run.err, c.err) << c.arguments[1];
    EXPECT_TRUE(snapshot(dir.path()) == before) << c.arguments[1];
  }
}

TEST(CheckCommand, StrictRefusesADeckWithWarningsAndRunsTheOthers) {
  ScratchDirectory dir;
  dir.write("good.dat", kGoodDeck);
  dir.write("comma.dat", kCommaDeck);
  dir.write("comma-results.txt", "EARLIER RESULTS\n");
  const auto run = runProgram(dir.path(), {"--strict", "-q", "comma.dat", "good.dat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "comma.dat:9:2: warning: '3,5' reads as 3 and 5; a decimal comma?\n"
            "comma.dat:9:5: warning: 1 value left over after curve 1 point 2: '1.0'\n"
            "fsa: comma.dat: 2 warnings; --strict runs no deck that fsa check warns about; "
            "nothing was run\n"
            "          EXECUTION IN PROGRESS\r\n\r\n"
            "fsa: 1 of 2 decks failed: comma.dat (2)\n");
  EXPECT_EQ(dir.read("comma-results.txt"), "EARLIER RESULTS\n") << "a refused run touches nothing";
  EXPECT_FALSE(dir.exists("comma-report.txt"));
  EXPECT_TRUE(dir.exists("good-results.txt"));

  // The same with names.dat.
  dir.write("names.dat", "comma.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  const auto listed = runProgram(dir.path(), {"--strict"});
  EXPECT_EQ(listed.status, 2);
  EXPECT_NE(listed.err.find("fsa: comma.dat: 2 warnings; --strict"), std::string::npos)
      << listed.err;
  EXPECT_FALSE(dir.exists("report.txt"));

  // A deck that checks clean runs as without --strict.
  dir.write("names.dat", "good.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  EXPECT_EQ(runProgram(dir.path(), {"--strict"}).status, 0);
  EXPECT_EQ(dir.read("results.txt"), dir.read("good-results.txt"));
}

}  // namespace
}  // namespace fsa
