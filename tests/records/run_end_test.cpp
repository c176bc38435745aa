#include "records/run_end.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fsa {
namespace {

// Every diagnostic that points into a file is written by one function, so
// that an editor or a build tool jumps to the place whatever reader found
// the fault: the line and column only where they are known.
TEST(RunEnd, APlaceIsWrittenAsEditorsReadIt) {
  struct Case {
    const char* what;
    SourcePosition where;
    const char* item;
    const char* text;
  };
  const Case cases[] = {
      {"a value", {12, 8}, "sampling.method", "site.toml:12:8: must be sweep (sampling.method)"},
      {"a whole line", {4, 0}, "", "site.toml:4: must be sweep"},
      {"no line", {0, 0}, "", "site.toml: must be sweep"},
      // A column without a line points nowhere in particular.
      {"a column alone", {0, 7}, "", "site.toml: must be sweep"},
      {"an item but no line", {0, 0}, "time", "site.toml: must be sweep (time)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placedText("site.toml", c.where, "must be sweep", c.item), c.text);
    EXPECT_EQ(std::string(c.text).rfind(placeText("site.toml", c.where), 0), 0u);
  }
}

// The place travels as data beside the message, for a caller that names it
// (the Python module's exceptions) without reading the message back.
TEST(RunEnd, AReaderRaisesThePlaceAsDataAndInItsMessage) {
  try {
    endRunIn(kExitRefused, "plates.csv", {3, 8}, "'0,10' has a decimal comma", "settlement");
    FAIL() << "no end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.message, "plates.csv:3:8: '0,10' has a decimal comma (settlement)");
    EXPECT_EQ(end.file, "plates.csv");
    ASSERT_TRUE(end.where.has_value());
    EXPECT_EQ(end.where->line, 3);
    EXPECT_EQ(end.where->column, 8);
    EXPECT_EQ(end.item, "settlement");
    EXPECT_FALSE(end.awaitsDeckName());
  }
}

// The steps that read a deck know the position only; whoever ran the deck
// names it once. An end that already names its file, or has no place at
// all, stays as it is: a study's deck error must not be named twice.
TEST(RunEnd, TheDeckIsNamedOnceByWhoeverRanIt) {
  try {
    endRunAt(kExitRefused, {5, 9}, "'1x5.0' is not a number (layer 1: unit weight)",
             "layer 1: unit weight");
    FAIL() << "no end";
  } catch (const RunEnd& end) {
    EXPECT_TRUE(end.awaitsDeckName());
    const RunEnd named = placedInDeck(end, "site.dat");
    EXPECT_EQ(named.message, "site.dat:5:9: '1x5.0' is not a number (layer 1: unit weight)");
    EXPECT_EQ(named.file, "site.dat");
    EXPECT_EQ(named.item, "layer 1: unit weight");
    EXPECT_EQ(named.status, kExitRefused);
    EXPECT_FALSE(named.awaitsDeckName());
    EXPECT_EQ(placedInDeck(named, "other.dat").message, named.message);
    EXPECT_EQ(placedInDeck(named, "other.dat").file, "site.dat");
  }
  const RunEnd emptyDeck =
      placedInDeck(RunEnd{kExitRefused, "end-of-file during read", SourcePosition{0, 0}}, "e.dat");
  EXPECT_EQ(emptyDeck.message, "e.dat: end-of-file during read");
  const RunEnd unplaced = placedInDeck(RunEnd{kExitDataCondition, "see the report"}, "site.dat");
  EXPECT_EQ(unplaced.message, "see the report");
  EXPECT_TRUE(unplaced.file.empty());
  EXPECT_EQ(unplaced.status, kExitDataCondition);
}

}  // namespace
}  // namespace fsa
