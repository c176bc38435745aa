// What the TOML readers share to word a slip: the edit distance behind
// "did you mean", and telling an input deck from a TOML file.
#include "records/toml_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;

TEST(TomlReader, EditDistanceCountsSingleEdits) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t edits;
  };
  const Case cases[] = {
      {"cv", "cv", 0},         {"", "cv", 2},
      {"cvv", "cv", 1},        {"botom", "bottom", 1},
      {"botmot", "bottom", 2}, {"smaples", "samples", 1},  // two neighbours swapped
      {"Layer", "layer", 0},   {"construction-time", "construction_time", 1},
      {"sd", "seed", 2},       {"deck", "mode", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(editDistance(c.a, c.b), c.edits);
    EXPECT_EQ(editDistance(c.b, c.a), c.edits);
  }
}

TEST(TomlReader, EveryExampleDeckLooksLikeADeckAndNoTomlFileDoes) {
  int decks = 0;
  int tomls = 0;
  for (const auto& entry : fs::recursive_directory_iterator(FSA_EXAMPLES)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".dat" && extension != ".toml") continue;
    if (entry.path().filename() == "names.dat") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = testing_support::readFile(entry.path());
    EXPECT_EQ(looksLikeInputDeck(text), extension == ".dat");
    ++(extension == ".dat" ? decks : tomls);
  }
  EXPECT_GE(decks, 4);
  EXPECT_GE(tomls, 4);
  // A TOML file with a slip in it, which a number line or two does not make
  // a deck.
  EXPECT_FALSE(looksLikeInputDeck("times = [\n  1, 2, 3,\n  4, 5, 6,\n  7 8\n]\n"));
  EXPECT_FALSE(looksLikeInputDeck("[layer.1]\ncv = 1,5\n1 2\n3 4\n5 6\n"));
  EXPECT_FALSE(looksLikeInputDeck("# times\n\n1 2 3\n4 5 6\n"));
  EXPECT_FALSE(looksLikeInputDeck("A TITLE\nANOTHER\n1\n"));
  EXPECT_FALSE(looksLikeInputDeck("A TITLE\nANOTHER\nONE\n1 1 1 1\n"));
  EXPECT_TRUE(looksLikeInputDeck("\xEF\xBB\xBFRAFT\nCLAY = 3 M\n2\n1 1 1 1\n"));
}

}  // namespace
}  // namespace fsa
