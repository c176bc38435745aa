// The deck checker finds what reads but is most likely a slip, each at the
// value that shows it, and leaves normal decks alone; a deck it cannot read
// ends exactly as a run on it would.
#include "check/deck_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/deck_run.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "support/fixture_decks.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::replaced;

// The base deck with notes after its last record, which nothing reads.
const std::string kBaseDeck = testing_support::kBaseDeck + "C NOTES AFTER THE LAST RECORD: 1 2 3\n";

/// "LINE:COLUMN: TEXT", the way the warnings are compared.
std::vector<std::string> shown(const std::vector<DeckWarning>& warnings) {
  // One string for each warning, in the order checkDeck returned them, so a comparison with the
  // expected list fails on a changed order as well as on a changed text.
  std::vector<std::string> lines;
  for (const DeckWarning& w : warnings) {
    // Columns count from 1, and a comma warning stands at the comma itself: in '1 0,00 0.0 1' that
    // is column 4, while the '0.0' after it is at column 8. Column 0 appears where a null value
    // leaves no text to point at, as in '6:0'.
    lines.push_back(std::to_string(w.where.line) + ":" + std::to_string(w.where.column) + ": " +
                    w.text);
  }
  return lines;
}

// One row of the tables below: a deck and the complete list of warnings it must give. The deck has
// to be readable, because a RunEnd fails the test; decks that end the run are tested further down.
struct CheckCase {
  // Seen in failure output through PrintTo. The instantiations pass no name generator, so gtest
  // numbers the tests instead of using this.
  std::string name;
  std::string deck;
  // In the form that shown gives. Empty means that the deck must draw no warning at all.
  std::vector<std::string> warnings;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CheckCase.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class DeckCheckTest : public testing::TestWithParam<CheckCase> {};

// The single body behind all three tables. A new case needs only a row in one of them, and each
// instantiation needs its own prefix within the suite.
TEST_P(DeckCheckTest, WarnsAtTheValue) {
  const CheckCase& c = GetParam();
  try {
    // The whole list is compared, so an unexpected extra warning fails a case just as a missing
    // one does.
    EXPECT_EQ(shown(checkDeck("deck.dat", c.deck)), c.warnings);
  } catch (const RunEnd& end) {
    ADD_FAILURE() << "the deck did not read: " << end.message;
  }
}

// One slip can draw several warnings: '1 0,00 0.0 1' reads as 1, 0, 00 and 0.0, so the first layer
// becomes 0 and the final 1 is left over. The off-grid case also moves the loaded area's depth to
// 4.3, since an area off a layer boundary would end the run. The literals with \xA0 and \xE9 are
// split because a hex escape takes in every hex digit after it: the '0' or 'e' that follows would
// otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    WhatTheReaderSkips, DeckCheckTest,
    testing::Values(
        CheckCase{"BaseDeckIsClean", kBaseDeck, {}},
        // Layer 1 ends at 4.3: its sublayers stop at 4.0, the one from 4.0
        // to 4.5 is layer 2's, and layer 2's eleven stop at 9.5 of its 10.
        CheckCase{"LayerBottomOffTheHalfGrid",
                  replaced(replaced(kBaseDeck, "1 5.0 120.0 1 1.0\n", "1 4.3 120.0 1 1.0\n"),
                           "0.5 5.0\n", "0.5 4.3\n"),
                  {"5:3: layer 1 bottom depth '4.3' is off the 0.5 grid of the sublayers: its "
                   "sublayers end at 4, so sublayer 9 (4 to 4.5) takes the curve and unit weight "
                   "of layer 2; keep layer bottoms on multiples of 0.5",
                   "6:3: layer 2 bottom depth '10.0' is on the 0.5 grid, but a layer above is "
                   "not: its sublayers end at 9.5, so the profile from there to 10 is left out; "
                   "keep layer bottoms on multiples of 0.5"}},
        CheckCase{"ValuesLeftOverAfterTheCounts",
                  replaced(kBaseDeck, "2 2 2 2\n", "2 2 2 2 5 6\n"),
                  {"4:9: 2 values left over after the counts: '5 6'"}},
        CheckCase{"ANoteAfterTheValuesIsMeant",
                  replaced(kBaseDeck, "110.0 2 1.0\n", "110.0 2 1.0  stiff clay 2\n"),
                  {}},
        CheckCase{"ValuesBeforeANoteAreLeftOver",
                  replaced(kBaseDeck, "110.0 2 1.0\n", "110.0 2 1.0 0.5, 0.7 stiff clay 2\n"),
                  {"6:20: 2 values left over after layer 2: '0.5, 0.7'"}},
        CheckCase{
            "TextAfterASlashIsMeant", replaced(kBaseDeck, "2 2 2 2\n", "2 2 2 2 / 5 6\n"), {}},
        CheckCase{"DecimalComma",
                  replaced(kBaseDeck, "1 0.0 0.0 1\n", "1 0,00 0.0 1\n"),
                  {"15:4: '0,00' reads as 0 and 00; a decimal comma?",
                   "15:8: settlement point 1 names first layer 0, outside the layers 1..2; its "
                   "start sublayer becomes 0",
                   "15:12: 1 value left over after settlement point 1: '1'"}},
        CheckCase{"DecimalCommaAmongBlanks",
                  replaced(kBaseDeck, "2 3.0 0.0 2\n", "2 3,5 0.0 2\n"),
                  {"16:4: '3,5' reads as 3 and 5; a decimal comma?",
                   "16:7: settlement point 2 names first layer 0, outside the layers 1..2; its "
                   "start sublayer becomes 0",
                   "16:11: 1 value left over after settlement point 2: '2'"}},
        CheckCase{
            "CommaSeparatedValuesAreMeant", replaced(kBaseDeck, "2 3.0 0.0 2\n", "2,3,0,2\n"), {}},
        CheckCase{"ThousandsSeparator",
                  replaced(kBaseDeck, "6.0 50.0\n", "6.0 1,300.0\n"),
                  {"23:33: '1,300.0' reads as 1 and 300.0; a thousands separator?",
                   "23:34: 1 value left over after pile 1: '300.0'"}},
        CheckCase{"NoBreakSpaceInALeftOverValue",
                  replaced(kBaseDeck, "120.0 1 1.0\n",
                           "120.0 1 1.0 1\xC2\xA0"
                           "0\n"),
                  {"5:20: '1\xC2\xA0"
                   "0' holds U+00A0 NO-BREAK SPACE, after the last value of "
                   "layer 1 (the rest of the line is not read)"}},
        CheckCase{"Latin1ByteInANote",
                  replaced(kBaseDeck, "120.0 1 1.0\n",
                           "120.0 1 1.0 argile fonc\xE9"
                           "e\n"),
                  {"5:30: 'fonc\\xE9e' holds the byte \\xE9, after the last value of layer 1 "
                   "(the rest of the line is not read)"}}));

INSTANTIATE_TEST_SUITE_P(
    TheFile, DeckCheckTest,
    testing::Values(
        CheckCase{"ByteOrderMark",
                  "\xEF\xBB\xBF" + kBaseDeck,
                  {"1:1: the file starts with a UTF-8 byte-order mark, which title line 1 keeps "
                   "as its first three characters"}},
        CheckCase{"CarriageReturnsAlone",
                  kBaseDeck + "C MORE NOTES\rC AND MORE\r",
                  {"25:13: a carriage return without a line feed ends no line: from here to the "
                   "end the file is one line, which is not read"}},
        CheckCase{"LastLineWithoutLineEnd",
                  kBaseDeck + "  C LAST NOTE",
                  {"25:3: the last line has no line end, so it is not read"}},
        CheckCase{"BlankLastLineWithoutLineEnd", kBaseDeck + "  ", {}}));

INSTANTIATE_TEST_SUITE_P(
    TheValues, DeckCheckTest,
    testing::Values(
        CheckCase{"UnitSystemThree",
                  replaced(kBaseDeck, "\n1\n2 2", "\n3\n2 2"),
                  {"3:1: unit system code 3 is neither 1 (U.S. units) nor 2 (S.I. units); the "
                   "run computes in U.S. units"}},
        CheckCase{"BottomsNotIncreasing",
                  replaced(kBaseDeck, "2 10.0 110.0", "2 5.0 110.0"),
                  {"6:3: layer 2 bottom depth '5.0' is not below the bottom of layer 1 (5)"}},
        CheckCase{"BottomGivenByANullValue",
                  replaced(kBaseDeck, "2 10.0 110.0", "2,,110.0"),
                  {"6:0: layer 2 bottom depth (a null value) is not below the bottom of layer 1 "
                   "(5)"}},
        CheckCase{"UnitWeightZero",
                  replaced(kBaseDeck, "1 5.0 120.0", "1 5.0 0.0"),
                  {"5:7: layer 1 unit weight '0.0' is not above zero"}},
        CheckCase{"NegativePointCount",
                  replaced(kBaseDeck, "2 0\nSAND", "2 -1\nSAND"),
                  {"12:3: curve 2 announces -1 points; it is read as a single slope"}},
        CheckCase{"StrainsDecreasing",
                  replaced(kBaseDeck, "6.0 10.0\n", "2.0 10.0\n"),
                  {"11:1: curve 1 point 3 strain '2.0' is below that of point 2 ('3.0')"}},
        CheckCase{"PressuresNotIncreasing",
                  replaced(kBaseDeck, "6.0 10.0\n", "6.0 1.0\n"),
                  {"11:5: curve 1 point 3 pressure '1.0' is not above that of point 2 ('1.0')"}},
        CheckCase{"FirstLayerBeyondTheLayers",
                  replaced(kBaseDeck, "2 3.0 0.0 2\n", "2 3.0 0.0 3\n"),
                  {"16:11: settlement point 2 names first layer 3, outside the layers 1..2; its "
                   "start sublayer becomes 0"}},
        CheckCase{"FirstLayerCutOffByASlash",
                  replaced(kBaseDeck, "2 3.0 0.0 2\n", "2 3.0 0.0 / layer 2\n"),
                  {"16:11: settlement point 2 names first layer 0, outside the layers 1..2; its "
                   "start sublayer becomes 0"}},
        CheckCase{"RectangleWithoutWidth",
                  replaced(kBaseDeck, "0.0 4.0 3.0 0.0 1.0", "0.0 4.0 0.0 0.0 1.0"),
                  {"18:15: loaded area 1 'RECT' is a rectangle with ylen 0: it loads nothing"}},
        CheckCase{"CircleWithoutDiameter",
                  replaced(kBaseDeck, "3.0 3.0 2.0", "3.0 3.0 0.0"),
                  {"20:11: loaded area 2 'CIRC' is a circle of diameter 0: it loads nothing"}},
        CheckCase{"PileKindNine",
                  replaced(kBaseDeck, "\n1\n2\n1 10.0", "\n1\n9\n1 10.0"),
                  {"22:1: pile kind 9 is none of 1, 2 and 3; the piles are computed as "
                   "end-bearing (kind 3)"}},
        CheckCase{"PileKindWithoutPiles",
                  replaced(kBaseDeck, "\n1\n2\n1 10.0 0.0 2.0 2.0 1.0 2.0 6.0 50.0\n", "\n0\n0\n"),
                  {}}));

/// The one line a run would end with: "LINE:COLUMN: status N: message".
std::string endOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnd& end) {
    // An end without a position is written as -1:-1, so it matches another end without one and
    // differs from any end that names a place in the deck.
    const SourcePosition where = end.where.value_or(SourcePosition{-1, -1});
    return std::to_string(where.line) + ":" + std::to_string(where.column) + ": status " +
           std::to_string(end.status) + ": " + end.message;
  }
  // Two steps that both finish would compare equal with this text, so a caller that expects an end
  // must rule it out separately.
  return "no end";
}

TEST(DeckCheck, ADeckThatCannotBeReadEndsAsARunOnItWould) {
  // Each deck departs from the base deck in one way that stops the run, from a letter O typed for
  // a zero to a file cut off before its pile record.
  for (const std::string& deck : {
           replaced(kBaseDeck, "120.0", "12O.0"),                 // syntax error
           replaced(kBaseDeck, "2 2 2 2", "2 2 2 151"),           // count beyond limit
           replaced(kBaseDeck, "0.0 0.5 5.0", "0.0 0.5 5.01"),    // area off a boundary
           replaced(kBaseDeck, "3.0 1.0\n", "3.0 0.0\n"),         // pressure zero
           replaced(kBaseDeck, "2 10.0 110.0", "2 400.0 110.0"),  // too many sublayers
           kBaseDeck.substr(0, kBaseDeck.find("1 10.0")),         // end of the file
       }) {
    const std::string checked = endOf([&] { checkDeck("deck.dat", deck); });
    MemoryRun memory(deck);
    RunContext run = memory.context();
    // Position, status and message are compared together, as one string.
    EXPECT_EQ(checked, endOf([&] { runDeck(run); }));
    // Without this line the test would also pass if neither the checker nor the run ended.
    EXPECT_NE(checked, "no end");
  }
}

/// The warnings of a deck file, or "ends: MESSAGE" when it cannot be read.
std::vector<std::string> checked(const fs::path& deck) {
  try {
    return shown(checkDeck(deck.string(), testing_support::deckText(deck)));
  } catch (const RunEnd& end) {
    // Only the message up to its first colon is kept, or all of it when it has none. The 'ends: '
    // prefix keeps the result apart from warnings, which begin with a line number.
    return {"ends: " + end.message.substr(0, end.message.find(':'))};
  }
}

TEST(DeckCheck, ExamplesAndBenchDecksAreClean) {
  std::vector<fs::path> decks;
  for (const auto& entry : fs::directory_iterator(FSA_EXAMPLES)) {
    // Entries of the examples folder that hold no deck.dat are passed over.
    if (fs::exists(entry.path() / "deck.dat")) decks.push_back(entry.path() / "deck.dat");
  }
  for (const auto& entry : fs::directory_iterator(fs::path(FSA_EXAMPLES) / "../bench/decks")) {
    if (entry.path().extension() == ".dat") decks.push_back(entry.path());
  }
  // Guards against a pass that checked nothing: with few or no decks found, the loop below would
  // succeed without testing much.
  ASSERT_GE(decks.size(), 6u);
  for (const fs::path& deck : decks) EXPECT_EQ(checked(deck), std::vector<std::string>{}) << deck;
}

TEST(DeckCheck, GoldenDecksWarnOnlyWhereTheyAreMeantToBeOdd) {
  const fs::path golden = fs::path(FSA_TEST_DATA) / "golden";
  // Ordinary decks among the golden ones, which must draw no warning.
  for (const char* normal :
       {"areas-137", "circle-rim-band", "no-points", "si-one-page", "us-paginated"}) {
    EXPECT_EQ(checked(golden / normal / "deck.dat"), std::vector<std::string>{}) << normal;
  }
  EXPECT_EQ(checked(golden / "flat-last-segment/deck.dat"),
            std::vector<std::string>{
                "9:5: curve 1 point 2 pressure '1.0' is not above that of point 1 ('1.0')"});
  // The extra parentheses keep the macro from splitting the list at its comma. The layer bottom of
  // 0.3 is less than one 0.5 sublayer, so the layer gets none and its sublayers end at 0.
  EXPECT_EQ(checked(golden / "no-sublayers/deck.dat"),
            (std::vector<std::string>{
                "5:3: layer 1 bottom depth '0.3' is off the 0.5 grid of the sublayers: its "
                "sublayers end at 0, so the profile from there to 0.3 is left out; keep layer "
                "bottoms on multiples of 0.5",
                "12:1: pile kind 9 is none of 1, 2 and 3; the piles are computed as end-bearing "
                "(kind 3)"}));
  // This deck and the two after it cannot be read, so the list holds the single 'ends: ' entry
  // instead of warnings.
  EXPECT_EQ(
      checked(golden / "data-error/deck.dat"),
      std::vector<std::string>{"ends: 12 loaded areas fail their checks (see the report file)"});
  // One point over the limit: 49 where a curve holds 48.
  EXPECT_EQ(checked(golden / "too-many-points/deck.dat"),
            std::vector<std::string>{"ends: compressibility curve 2 (number 2) announces 49 "
                                     "points, more than the 48 a curve holds"});
  // The text after the semicolon stays in the expected string, since only a colon cuts the
  // message.
  EXPECT_EQ(checked(golden / "curve-pressure/deck.dat"),
            std::vector<std::string>{"ends: point 2 of compressibility curve 2 (number 2) has a "
                                     "pressure not greater than 0.0; see the report file"});
}

}  // namespace
}  // namespace fsa
