/*
 * Feeds small decks, written as strings, to readInputDeck and checks the problem data, the console
 * echo and the text and position of refusals. DeckRun does the reading in its constructor and
 * turns a thrown RunEnd into plain fields, so a test builds one and then inspects it. Tests of a
 * successful read check first that failure is empty, because the data of a stopped read is
 * incomplete. kCompleteDeck is shared by several tests that cut it or replace text in it, so its
 * line numbers and wording are part of their expected messages.
 */
#include "input/deck_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/memory_run.hpp"
#include "records/run_end.hpp"

namespace fsa {
namespace {

/// A deck read into fresh problem data, with the console kept in memory.
struct DeckRun : MemoryRun {
  // Empty when the read ended without a RunEnd. Otherwise the message, with "line:column: " before
  // it when the RunEnd carries a position.
  std::string failure;
  // Stays 0 unless a RunEnd was thrown. The tests below tell 1, a curve with too many points, from
  // 2, a deck that is cut off or refused.
  int status = 0;

  // Catching RunEnd here lets construction finish, so the data, console and report filled before
  // the stop can still be examined. An exception of another type passes through and fails the
  // test.
  explicit DeckRun(const std::string& text) : MemoryRun(text) {
    RunContext run = context();
    try {
      readInputDeck(run);
    } catch (const RunEnd& end) {
      status = end.status;
      failure = end.message;
      // The position is optional, so it is tested before use. Joining it to the message lets one
      // string comparison check line, column and wording, as in "4:3: 51 compressibility curves
      // ...".
      if (end.where) {
        failure = std::to_string(end.where->line) + ":" + std::to_string(end.where->column) + ": " +
                  failure;
      }
    }
  }
};

const std::string kTitle = "SETTLEMENT OF A TEST PROBLEM\nSECOND LINE\n";

/// Two layers (bottoms 5 and 12), a point curve and a slope curve, two
/// points, a rectangle and a circle, two piles of kind 2.
const std::string kCompleteDeck = kTitle +
                                  "1\n"
                                  "2 2 2 2\n"
                                  "1 5.0 120.0 1 1.0\n"
                                  "2 12.0 110.0 2 0.5\n"
                                  "7 3\n"
                                  "OEDOMETER TEST B-1\n"
                                  "1.0 0.5\n"
                                  "2.5 1.0\n"
                                  "12.5 4.0\n"
                                  "8 0\n"
                                  "SAND\n"
                                  "5.0\n"
                                  "11 0.0 0.0 1\n"
                                  "12 5.0 -2.5 2\n"
                                  "RECT\n"
                                  "1 0.0 0.0 4.0 2.0 0.5 2.0 0.0\n"
                                  "CIRC\n"
                                  "2 10.0 0.0 3.0 0.0 0.0 1.5 5.0\n"
                                  "2\n"
                                  "2\n"
                                  "1 20.0 0.0 2.0 3.0 2.0 4.0 10.0 100.0\n"
                                  "9 25.0 1.0 2.0 2.0 2.0 4.0 12.0 50.0\n"
                                  "ANYTHING AFTER THE LAST RECORD IS IGNORED\n";

TEST(ReadInputDeck, FillsTheProblemData) {
  DeckRun r(kCompleteDeck);
  ASSERT_EQ(r.failure, "");
  const ProblemData& d = *r.data;
  // The title is held at a fixed width, padded with blanks: 28 characters of text and 40 blanks
  // make 68.
  EXPECT_EQ(d.control.title[0].view(), "SETTLEMENT OF A TEST PROBLEM" + std::string(40, ' '));
  EXPECT_EQ(d.control.layerCount, 2);
  // Depth 0 is the ground surface and entry k is the bottom of layer k. Layers, curves, points,
  // areas and curve values are likewise numbered from 1 here.
  EXPECT_EQ(d.layerBoundaryDepth[0], 0.0f);
  EXPECT_EQ(d.layerBoundaryDepth[2], 12.0f);
  EXPECT_EQ(d.layers[2].unitWeight, 110.0f);  // U.S. units: as read
  const CompressibilityCurve& points = d.curves[1];
  EXPECT_EQ(points.pointCount, 3);
  // Strains are given in percent. The product is formed in double with the float 0.01f widened,
  // then rounded once to float. That gives about 0.1249999972, whose nearest float is 0.125, as
  // the next line confirms.
  EXPECT_EQ(points.strain[3], static_cast<float>(12.5 * static_cast<double>(0.01f)));
  EXPECT_EQ(points.strain[3], 0.125f);
  EXPECT_EQ(points.pressure[3], 4.0f);
  EXPECT_EQ(d.curves[2].slope, static_cast<float>(5.0 * static_cast<double>(0.01f)));
  EXPECT_EQ(d.points[1].startSublayer, 1);
  EXPECT_EQ(d.points[2].startSublayer, 10);
  EXPECT_EQ(d.areas[1].id.view(), "RECT");
  EXPECT_EQ(d.areas[2].elevation, 5.0f);
  EXPECT_TRUE(d.wrongShapeAreas.empty());
  EXPECT_TRUE(d.offBoundaryAreas.empty());
  // Piles are stored as load entries behind the loaded areas: 2 areas and 2 piles make 4, and the
  // second pile is entry 4 although its record is numbered 9.
  EXPECT_EQ(d.loadEntryCount(), 4);
  const LoadedArea& pile = d.areas[4];
  EXPECT_EQ(pile.shape, 3);
  // The kind comes from the single pile kind record and applies to the piles together. The pile's
  // cap depth, 2.0, is held as its elevation. Slope and identifier have no item in a pile record
  // and stay zero and blank.
  EXPECT_EQ(pile.pileKind, 2);
  EXPECT_EQ(pile.slope, 0.0f);
  EXPECT_EQ(pile.id.view(), "    ");
  EXPECT_EQ(pile.centerX, 25.0f);
  EXPECT_EQ(pile.elevation, 2.0f);
  EXPECT_EQ(pile.noFrictionDepth, 4.0f);
  EXPECT_EQ(pile.pileLength, 12.0f);
  EXPECT_EQ(pile.loading, 50.0f);
}

TEST(ReadInputDeck, EchoesTheDeckToTheConsole) {
  DeckRun r(kCompleteDeck);
  ASSERT_EQ(r.failure, "");
  const std::string title1 = "OEDOMETER TEST B-1" + std::string(42, ' ');
  const std::string title2 = "SAND" + std::string(56, ' ');
  // The whole echo is compared, so spacing, number format and the CR LF line ends all count. Both
  // layers come before the curve titles, which are padded to 60 characters. The deck's title, the
  // curves' values and the separate pile records are not echoed.
  EXPECT_EQ(r.console.contents(),
            // layer 1: the boundary table with layer 2 not yet read, then its values
            "  0.0000000E+00   5.000000      0.0000000E+00\r\n"
            "           1   120.0000               1   1.000000    \r\n"
            "  0.0000000E+00   5.000000       12.00000    \r\n"
            "           2   110.0000               2  0.5000000    \r\n" +
                title1 + "\r\n" + title2 +
                "\r\n"
                "          11  0.0000000E+00  0.0000000E+00           1\r\n"
                "          12   5.000000      -2.500000               2\r\n"
                "RECT           1  0.0000000E+00  0.0000000E+00   4.000000       2.000000    \r\n"
                "  0.5000000       2.000000      0.0000000E+00\r\n"
                "CIRC           2   10.00000      0.0000000E+00   3.000000      0.0000000E+00\r\n"
                "  0.0000000E+00   1.500000       5.000000    \r\n"
                "           2           2           2\r\n");
}

TEST(ReadInputDeck, SiUnitWeightsBecomeMassDensities) {
  DeckRun r(kTitle + "2\n1 1 0 0\n1 4.0 18.0 1 1.0\n1 0\nS\n1.0\n0\n1\n");
  ASSERT_EQ(r.failure, "");
  // Built with the same widening and single rounding as the strains, since the comparison after it
  // is exact: 18.0 times 101.972 is about 1835.496.
  const float held = static_cast<float>(18.0 * static_cast<double>(101.972f));
  EXPECT_EQ(r.data->layers[1].unitWeight, held);
  EXPECT_NEAR(held, 1835.496f, 0.001f);
  EXPECT_EQ(r.data->units.settlementFactor, 1000.0f);
  EXPECT_EQ(r.data->units.lengthLabel.view(), "M ");
  EXPECT_NE(r.console.contents().find("1835.496"), std::string::npos);
}

TEST(ReadInputDeck, OtherUnitCodesComputeInUsUnits) {
  for (const char* code : {"0", "3", "-1"}) {
    DeckRun r(kTitle + code + "\n1 1 0 0\n1 4.0 18.0 1 1.0\n1 0\nS\n1.0\n0\n1\n");
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.data->layers[1].unitWeight, 18.0f);
    EXPECT_EQ(r.data->units.gravityFactor, 1.0f);
    EXPECT_EQ(r.data->units.lengthLabel.view(), "FT");
  }
}

// Tests both sides of the limit: 48 points are read in full, 49 end the run. The second deck gives
// just one of its 49 announced points, yet the failure speaks of the count and not of the end of
// the file, so the stop comes before the values are read.
TEST(ReadInputDeck, CurveWithMoreThan48PointsStopsAfterItsTitle) {
  std::string deck = kTitle + "1\n1 2 0 0\n1 5.0 120.0 1 1.0\n1 48\nFULL\n";
  for (int k = 1; k <= 48; ++k) deck += std::to_string(k) + ".0 " + std::to_string(k) + ".0\n";
  DeckRun full(deck + "2 1\nS\n1.0\n0\n1\n");
  EXPECT_EQ(full.failure, "");
  EXPECT_EQ(full.data->curves[1].pressure[48], 48.0f);

  DeckRun over(deck + "2 49\nTOO MANY\n1.0 1.0\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_NE(over.failure.find("announces 49 points"), std::string::npos);
  const std::string console = over.console.contents();
  // The last 62 characters are the 60 of the padded title and the CR LF, which shows that the
  // title was echoed before the stop and nothing after it.
  EXPECT_EQ(console.substr(console.size() - 62), "TOO MANY" + std::string(52, ' ') + "\r\n");
  EXPECT_EQ(over.report.contents(), "");
}

TEST(ReadInputDeck, SlopeCurveForFewerThanTwoPoints) {
  // A count below 2, even a negative one, is no refusal: the record after the curve's title is
  // then one slope in percent, so 5.0 is held as about 0.05.
  for (const char* count : {"0", "1", "-4"}) {
    DeckRun r(kTitle + "1\n1 1 0 0\n1 5.0 120.0 1 1.0\n1 " + count + "\nS\n5.0\n0\n1\n");
    ASSERT_EQ(r.failure, "") << count;
    EXPECT_EQ(r.data->curves[1].slope, static_cast<float>(5.0 * static_cast<double>(0.01f)));
  }
}

TEST(ReadInputDeck, StartSublayerFromTheFirstLayer) {
  struct Case {
    const char* bottom1;
    int firstLayer;
    int start;
  };
  // The expected starts for layer 2 fit twice the depth of its top, rounded to the nearest whole
  // number: 5.2 gives 10.4 and so 10, 5.25 gives 10.5 and so 11. Layer 1 starts at 1. A first
  // layer outside 1..2 gives 0 and the read still succeeds.
  for (const Case& c :
       {Case{"5.0", 1, 1}, Case{"5.0", 2, 10}, Case{"5.2", 2, 10}, Case{"5.25", 2, 11},
        Case{"5.0", 0, 0}, Case{"5.0", 3, 0}, Case{"5.0", -1, 0}}) {
    DeckRun r(kTitle + "1\n2 1 1 0\n1 " + c.bottom1 + " 120.0 1 1.0\n2 12.0 120.0 1 1.0\n1 0\n" +
              "S\n1.0\n1 0.0 0.0 " + std::to_string(c.firstLayer) + "\n0\n1\n");
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.data->points[1].startSublayer, c.start) << c.bottom1 << " " << c.firstLayer;
  }
}

TEST(ReadInputDeck, LoadedAreasFailingTheirChecksAreListed) {
  // Elevations on the boundaries 0, 5 and 12 pass; 5.01 and 7.0 do not.
  std::string deck = kTitle + "1\n2 1 0 6\n1 5.0 120.0 1 1.0\n2 12.0 120.0 1 1.0\n1 0\nS\n1.0\n";
  // Shape comes first and elevation last. Area 4 fails by elevation, area 6 by shape and area 5 by
  // both, so it must appear in both lists.
  const char* areas[] = {"1 0 0 1 1 0 1 0.0",  "2 0 0 1 1 0 1 5.0", "1 0 0 1 1 0 1 12.0",
                         "1 0 0 1 1 0 1 5.01", "3 0 0 1 1 0 1 7.0", "0 0 0 1 1 0 1 5.0"};
  int m = 0;
  for (const char* values : areas) deck += "A" + std::to_string(++m) + "\n" + values + "\n";
  // This deck ends after its last area, which in a deck with good areas is refused for the lacking
  // pile count. Here the failed areas are listed and the read ends normally, leaving the pile
  // count at 0.
  DeckRun r(deck);  // no pile records: they are not read
  ASSERT_EQ(r.failure, "");
  const ProblemData& d = *r.data;
  ASSERT_EQ(d.wrongShapeAreas.count, 2);
  EXPECT_EQ(d.wrongShapeAreas.area[1], 5);
  EXPECT_EQ(d.wrongShapeAreas.area[2], 6);
  ASSERT_EQ(d.offBoundaryAreas.count, 2);
  EXPECT_EQ(d.offBoundaryAreas.area[1], 4);
  EXPECT_EQ(d.offBoundaryAreas.area[2], 5);
  EXPECT_EQ(d.pileFoundation.pileCount, 0);
}

TEST(ReadInputDeck, WithoutLayersOnlyTheSurfaceIsABoundary) {
  // With no layers there is no bottom depth to match, so area A at elevation 0.0 passes and area B
  // at 1.0 is listed as number 2.
  DeckRun r(kTitle + "1\n0 0 0 2\nA\n1 0 0 1 1 0 1 0.0\nB\n1 0 0 1 1 0 1 1.0\n0\n1\n");
  ASSERT_EQ(r.failure, "");
  ASSERT_EQ(r.data->offBoundaryAreas.count, 1);
  EXPECT_EQ(r.data->offBoundaryAreas.area[1], 2);
}

TEST(ReadInputDeck, EveryRecordGroupCutOffSaysWhatWasBeingRead) {
  // Cutting the complete deck after line k ends the read at the end of the
  // file, pointing at line k and naming the record and the items it lacks.
  const std::string area = "shape, centre x, centre y, xlen, ylen, slope, loading, elevation";
  const std::string point = "point number, x, y, first layer";
  const std::string layer =
      "layer number, bottom depth, unit weight, curve index, thickness factor";
  const std::string pile =
      "pile number, centre x, centre y, xlen, ylen, cap depth, no-friction depth, pile length, "
      "vertical load";
  // Entry k is the message for a deck that keeps its first k lines, so it names the record on line
  // k + 1. A record added to kCompleteDeck needs its entry at the same place here.
  const std::string expected[] = {
      "title line 2: expected title",
      "the unit system: expected unit system code",
      "the counts: expected number of layers, number of curves, number of points, number of "
      "loaded areas",
      "layer 1 of 2: expected " + layer,
      "layer 2 of 2: expected " + layer,
      "curve 1 of 2: expected curve number, number of points",
      "curve 1 of 2: expected title",
      "curve 1 point 1 of 3: expected strain, pressure",
      "curve 1 point 2 of 3: expected strain, pressure",
      "curve 1 point 3 of 3: expected strain, pressure",
      "curve 2 of 2: expected curve number, number of points",
      "curve 2 of 2: expected title",
      "curve 2 of 2: expected slope",
      "settlement point 1 of 2: expected " + point,
      "settlement point 2 of 2: expected " + point,
      "loaded area 1 of 2: expected identifier",
      "loaded area 1 of 2: expected " + area,
      "loaded area 2 of 2: expected identifier",
      "loaded area 2 of 2: expected " + area,
      "the pile count: expected number of piles",
      "the pile kind: expected pile kind",
      "pile 1 of 2: expected " + pile,
      "pile 2 of 2: expected " + pile,
  };
  std::size_t cut = 0;
  int line = 0;
  for (const std::string& what : expected) {
    // Moves just past the next line end, so the kept text closes with a complete line. The
    // expected column is 0 because the failure belongs to the end of the file and not to an item.
    cut = kCompleteDeck.find('\n', cut) + 1;
    ++line;
    DeckRun r(kCompleteDeck.substr(0, cut));
    EXPECT_EQ(r.failure, std::to_string(line) +
                             ":0: end-of-file during read, unit 5, file deck.dat: the deck ends "
                             "while reading " +
                             what);
    EXPECT_EQ(r.status, 2);
  }
}

TEST(ReadInputDeck, ABadValueIsNamedByItsRecordAndItem) {
  struct Case {
    std::string from;
    std::string to;
    std::string failure;
  };
  // A character that cannot be in a number is located itself: the O of "11O.0", which starts in
  // column 8, is in column 10. The other faults are located at the start of the value, as with
  // "2.5." in column 13. 1.0E39 is well formed but above the largest float, about 3.4E38.
  const Case cases[] = {
      {"2 12.0 110.0", "2 12.0 11O.0",
       "6:10: list-directed I/O syntax error, unit 5, file deck.dat: '11O.0' is not a number ('O' "
       "cannot be part of one) (layer 2: unit weight)"},
      {"2.5 1.0", "2.5 1.0E39",
       "10:5: input conversion error, unit 5, file deck.dat: '1.0E39' is beyond single precision "
       "(curve 1 point 2: pressure)"},
      {"12 5.0 -2.5 2", "12 5.0 -2.5 2.5.",
       "16:13: list-directed I/O syntax error, unit 5, file deck.dat: '2.5.' has a second decimal "
       "point (settlement point 2: first layer)"},
      {"1.5 5.0\n2\n2\n", "1.5 5.0\n2\n2x\n",
       "22:2: list-directed I/O syntax error, unit 5, file deck.dat: '2x' is not a number ('x' "
       "cannot be part of one) (pile kind: pile kind)"},
      {"9 25.0 1.0 2.0 2.0 2.0 4.0 12.0 50.0", "9 25.0 1.0 2.0 2.0 2.0 4.0 12.0 5Q1Q",
       "24:33: list-directed I/O syntax error, unit 5, file deck.dat: '5Q1Q' has a second exponent "
       "letter "
       "(pile 2: vertical load)"},
  };
  for (const Case& c : cases) {
    std::string deck = kCompleteDeck;
    // Replaces the first match, so each "from" must occur in the deck and be long enough to hit
    // the intended record. The pile kind is a bare 2, hence the lines before it are included.
    deck.replace(deck.find(c.from), c.from.size(), c.to);
    DeckRun r(deck);
    EXPECT_EQ(r.failure, c.failure) << c.to;
  }
}

struct RefusalCase {
  std::string name;
  std::string deck;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalCase. Without it a failing case would be shown as raw bytes in place of its name.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class DeckRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(DeckRefusalTest, RefusesWithOneDiagnostic) {
  const RefusalCase& c = GetParam();
  DeckRun r(c.deck);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.failure, c.message);
}

// Limits are tested one past the end, except for layers, and the columns point at the offending
// count. Areas and piles share one limit: 1 and 150 are each allowed alone but make 151. A curve
// index is checked against the announced number of curves while the layer is read, so these decks
// need no curve records.
INSTANTIATE_TEST_SUITE_P(
    Capacities, DeckRefusalTest,
    testing::Values(
        RefusalCase{"Layers", kTitle + "1\n30 1 1 1\n",
                    "4:1: 30 soil layers exceed the limit of 25"},
        RefusalCase{"Curves", kTitle + "1\n1 51 1 1\n",
                    "4:3: 51 compressibility curves exceed the limit of 50"},
        RefusalCase{"Points", kTitle + "1\n1 1 151 1\n",
                    "4:5: 151 settlement points exceed the limit of 150"},
        RefusalCase{"Areas", kTitle + "1\n1 1 1 151\n",
                    "4:7: 151 loaded areas exceed the limit of 150"},
        RefusalCase{"NegativeLayers", kTitle + "1\n-3 1 1 1\n",
                    "4:1: a negative number of soil layers (-3) is not allowed"},
        RefusalCase{"NegativeAreas", kTitle + "1\n0 0 0 -1\n",
                    "4:7: a negative number of loaded areas (-1) is not allowed"},
        RefusalCase{"NegativePiles", kTitle + "1\n0 0 0 0\n-2\n1\n",
                    "5:1: a negative number of piles (-2) is not allowed"},
        RefusalCase{"AreasAndPiles", kTitle + "1\n0 0 0 1\nA\n1 0 0 1 1 0 1 0.0\n150\n",
                    "7:1: 1 loaded areas and 150 piles exceed the limit of 150 load entries"},
        RefusalCase{"CurveIndexZero", kTitle + "1\n1 1 0 0\n1 5.0 120.0 0 1.0\n",
                    "5:13: soil layer 1 names compressibility curve 0, outside 1..1"},
        RefusalCase{"CurveIndexBeyondTheCurves", kTitle + "1\n1 2 0 0\n1 5.0 120.0 3 1.0\n",
                    "5:13: soil layer 1 names compressibility curve 3, outside 1..2"}));

}  // namespace
}  // namespace fsa
