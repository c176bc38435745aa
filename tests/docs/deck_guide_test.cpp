// The complete deck in docs/deck-format.md runs as the guide describes: it is
// taken from the guide between its marker lines, run, and its report, results
// data file and progress file are compared byte for byte with the files in
// tests/data/deck-guide, whose numbers the guide quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

const fs::path kGuide = fs::path(FSA_DOCS) / "deck-format.md";
const fs::path kExpected = fs::path(FSA_TEST_DATA) / "deck-guide";

/// The lines between the two marker comments, without the fence lines that
/// open and close the code block. Fails the test when the markers or the
/// fence are not where the guide promises them.
std::string guideDeck(const std::string& guide) {
  const std::string begin = "<!-- guide-deck:begin -->\n";
  const std::string end = "<!-- guide-deck:end -->\n";
  const std::size_t first = guide.find(begin);
  const std::size_t last = guide.find(end);
  if (first == std::string::npos || last == std::string::npos || last < first) {
    ADD_FAILURE() << "the guide has no deck between its marker lines";
    return "";
  }
  if (guide.find(begin, first + 1) != std::string::npos) {
    ADD_FAILURE() << "the guide has more than one deck marker";
  }

  std::istringstream block(guide.substr(first + begin.size(), last - first - begin.size()));
  std::string line;
  std::string deck;
  int fences = 0;
  bool firstLine = true;
  while (std::getline(block, line)) {
    if (line.starts_with("```")) {
      if (firstLine) {
        EXPECT_EQ(line, "```text") << "the deck opens with a text fence";
      }
      ++fences;
    } else {
      EXPECT_EQ(fences, 1) << "a deck line outside the fenced block: " << line;
      deck += line + "\n";
    }
    firstLine = false;
  }
  EXPECT_EQ(fences, 2) << "the deck is one fenced block";
  return deck;
}

/// Compares a whole output file and points at the first line that differs.
void expectSameFile(const std::string& name, const std::string& got) {
  const std::string want = readFile(kExpected / name);
  ASSERT_FALSE(want.empty()) << "missing expected file " << (kExpected / name);
  if (got == want) return;
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const auto line =
      std::count(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  auto lineAt = [](const std::string& text, std::size_t position) {
    std::size_t start = text.rfind('\n', position == 0 ? 0 : position - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::size_t stop = text.find('\n', position);
    return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
  };
  ADD_FAILURE() << name << " differs at line " << line << "\n  expected: [" << lineAt(want, at)
                << "]\n  actual:   [" << lineAt(got, at) << "]";
}

TEST(DeckGuide, CompleteDeckRunsAsDocumented) {
  const std::string guide = readFile(kGuide);
  ASSERT_FALSE(guide.empty()) << "cannot read " << kGuide;
  const std::string deck = guideDeck(guide);
  ASSERT_FALSE(deck.empty());

  ScratchDirectory dir;
  dir.write("names.dat", "deck.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  dir.write("deck.dat", deck);
  const auto run = runProgram(dir.path());

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("fsa: "), std::string::npos) << run.err;
  expectSameFile("report.txt", dir.read("report.txt"));
  expectSameFile("results.txt", dir.read("results.txt"));
  expectSameFile("progress.txt", dir.read("progress.txt"));
}

}  // namespace
}  // namespace fsa
