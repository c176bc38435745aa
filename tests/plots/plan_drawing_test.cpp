/*
 * Checks how a computed deck becomes the drawn plan: load outlines, point markers, neighbour
 * lines, settlement contours and the texts beside them. Most tests run an example deck, sometimes
 * with a load line edited first, and compare the plan with the run's own data or with values
 * worked out by hand from the deck's numbers. The path is loadOutlines, then planCover for the box
 * around loads and points, planGridGeometry for the nodes, gridSettlements for their values and
 * planDrawing to put it all together; coarsePlan runs that whole chain. Deck arrays such as
 * points, areas and totalSettlement count from 1, while the plan's vectors count from 0, hence the
 * shifts by one throughout.
 */
#include "plots/plan_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plots/computed_deck.hpp"
#include "stress/rectangle_position.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::edited;
using testing_support::exampleDeck;

double distance(PlanXY a, PlanXY b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(LoadOutlines, TurnRectanglesAsTheStressComputationDoesAndDrawCirclesByTheirDiameter) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  // The reference reaches into what run holds, so run stays a named local for the length of the
  // test.
  const ProblemData& data = *run->data;
  const std::vector<Outline> outlines = loadOutlines(data);
  ASSERT_EQ(outlines.size(), 5u);
  const char* labels[] = {"SLAB", "F-1", "F-2", "PAD1", "SILO"};
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    EXPECT_EQ(outlines[k].label, labels[k]);
    // entry is the load's one-based place in the deck, so outline 0 carries entry 1 and can be
    // looked up in data.areas directly.
    EXPECT_EQ(outlines[k].entry, static_cast<int32_t>(k) + 1);
  }

  // Every rectangle has the corners the stress computation places it by.
  for (std::size_t k = 0; k < 4; ++k) {
    ASSERT_EQ(outlines[k].kind, OutlineKind::rectangle);
    ASSERT_EQ(outlines[k].vertices.size(), 4u);
    const RectangleCorners corners = rectangleCorners(data.areas[static_cast<int32_t>(k) + 1]);
    for (int c = 1; c <= 4; ++c) {
      // The comparison is exact, not within a tolerance: an outline turned by its own trigonometry
      // could differ in the last bits and fail here. The corners count from 1, the vertices from
      // 0.
      EXPECT_EQ(outlines[k].vertices[static_cast<std::size_t>(c) - 1].x, corners.x[c]);
      EXPECT_EQ(outlines[k].vertices[static_cast<std::size_t>(c) - 1].y, corners.y[c]);
    }
  }
  // PAD1, 40 x 20 at (130, 30) with slope 0.5: its xlen side rises one in
  // two from +x towards +y, and the corners sit at the half sides from the
  // centre.
  const std::vector<PlanXY>& pad = outlines[3].vertices;
  EXPECT_NEAR(distance(pad[0], pad[1]), 40.0, 1e-9);
  // Vertices run around the rectangle, so 0 to 1 is the xlen side, 0 to 3 the other side, and 0
  // and 2 are opposite corners whose mean is the centre.
  EXPECT_NEAR(distance(pad[0], pad[3]), 20.0, 1e-9);
  EXPECT_NEAR((pad[1].y - pad[0].y) / (pad[1].x - pad[0].x), 0.5, 1e-12);
  EXPECT_NEAR(0.5 * (pad[0].x + pad[2].x), 130.0, 1e-9);
  EXPECT_NEAR(0.5 * (pad[0].y + pad[2].y), 30.0, 1e-9);
  // A slope of 0.5 gives a cosine of 2/√5 and a sine of 1/√5. Vertex 1 lies at (+20, -10) before
  // turning, so its x offset is 20 · 2/√5 + 10 · 1/√5 = 22.36, which puts it at about 152.36.
  EXPECT_NEAR(pad[1].x, 130.0 + 20.0 * 2.0 / std::sqrt(5.0) + 10.0 / std::sqrt(5.0), 1e-9);

  // SILO: xlen 20 is the diameter.
  const Outline& silo = outlines[4];
  EXPECT_EQ(silo.kind, OutlineKind::circle);
  EXPECT_EQ(silo.vertices.size(), static_cast<std::size_t>(kCircleVertices));
  // Each vertex must lie 10 from the centre, half of xlen; taking xlen as the radius would give
  // 20.
  for (const PlanXY& v : silo.vertices) EXPECT_NEAR(distance(v, {130.0, 75.0}), 10.0, 1e-9);
}

TEST(LoadOutlines, DrawEachPileGroupsFictitiousFootingAtItsCapNeverTurned) {
  const auto run = computedRun(exampleDeck("bridge-pier-si"));
  const ProblemData& data = *run->data;
  ASSERT_EQ(data.loadEntryCount(), 3);
  const std::vector<Outline> outlines = loadOutlines(data);
  ASSERT_EQ(outlines.size(), 3u);
  EXPECT_EQ(outlines[0].label, "ABUT");
  EXPECT_EQ(outlines[0].kind, OutlineKind::rectangle);
  // Pier 2: a 6 x 4 cap centred at (30, 0).
  for (std::size_t k : {1u, 2u}) {
    EXPECT_EQ(outlines[k].kind, OutlineKind::pileFooting);
    // The abutment takes index 0, so the index of a pile group happens to equal the number in its
    // label.
    EXPECT_EQ(outlines[k].label, "P" + std::to_string(k));
  }
  // Half sides of 3 and 2 around (30, 0), listed from the lower left corner counterclockwise.
  // Without turning, these values come out exactly, so they are compared with no tolerance.
  const std::vector<PlanXY> expected = {{27.0, -2.0}, {33.0, -2.0}, {33.0, 2.0}, {27.0, 2.0}};
  ASSERT_EQ(outlines[2].vertices.size(), expected.size());
  for (std::size_t v = 0; v < expected.size(); ++v) {
    EXPECT_EQ(outlines[2].vertices[v].x, expected[v].x);
    EXPECT_EQ(outlines[2].vertices[v].y, expected[v].y);
  }

  // A slope on a pile entry (it never has one from the deck) turns nothing.
  ProblemData turned = data;
  // areas[3] is the entry behind outlines[2]. The slope is set on a copy, which leaves the run's
  // data as computed. Were it applied, 45 degrees would move every vertex.
  turned.areas[3].slope = 1.0f;
  const std::vector<Outline> same = loadOutlines(turned);
  for (std::size_t v = 0; v < expected.size(); ++v) {
    EXPECT_EQ(same[2].vertices[v].x, expected[v].x);
    EXPECT_EQ(same[2].vertices[v].y, expected[v].y);
  }
}

TEST(PlanCover, IsTheBoxAroundEveryOutlineAndPoint) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  const PlanBox box = planCover(data, loadOutlines(data));
  // The slab's corner (0, 0) with point 2 on it; the silo reaches 140 and
  // 85, the turned pad the farthest right.
  EXPECT_EQ(box.xmin, 0.0);
  EXPECT_EQ(box.ymin, 0.0);
  EXPECT_NEAR(box.ymax, 85.0, 1e-9);
  // The same corner as vertex 1 of PAD1 in the outline test, about 152.36. It lies beyond the
  // silo's 140 and the slab's right edge at 100, so the box has to use turned corners rather than
  // the unturned half side, which would end at 150.
  const double padRight = 130.0 + 20.0 * 2.0 / std::sqrt(5.0) + 10.0 / std::sqrt(5.0);
  EXPECT_NEAR(box.xmax, padRight, 1e-9);

  // With neither loads nor points the box must collapse to zero width, not keep inverted or
  // infinite starting bounds.
  EXPECT_EQ(planCover(ProblemData{}, {}).width(), 0.0);
}

/// The plan of a deck on a coarse grid.
PlanDrawing coarsePlan(const ProblemData& data, int32_t nodes = 21) {
  const GridGeometry grid = planGridGeometry(planCover(data, loadOutlines(data)), nodes);
  // The first 1 is the sublayer the settlements are counted from, the last 1 the layer named in
  // the grid note. planDrawing receives finished values, so the two arguments must be kept in step
  // here.
  return planDrawing(data, grid, gridSettlements(data, grid, 1, false, "test"), 1);
}

TEST(PlanDrawing, HoldsOneMarkerPerPointAndTheNeighbourLinesWithTheirCategories) {
  const auto run = computedRun(exampleDeck("tank-farm-large"));
  const ProblemData& data = *run->data;
  const PlanDrawing plan = coarsePlan(data);

  EXPECT_EQ(plan.outlines.size(), static_cast<std::size_t>(data.loadEntryCount()));
  ASSERT_EQ(plan.markers.size(), static_cast<std::size_t>(data.control.pointCount));
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const PointMarker& marker = plan.markers[static_cast<std::size_t>(p) - 1];
    // position is the index into the deck's arrays and pointNo the number the deck gives the
    // point; labels show pointNo.
    EXPECT_EQ(marker.position, p);
    EXPECT_EQ(marker.pointNo, data.points[p].pointNo);
    EXPECT_EQ(marker.at.x, data.points[p].x);
    EXPECT_EQ(marker.at.y, data.points[p].y);
    // Markers carry the point's own computed settlement, not a value interpolated from the coarse
    // grid, so the match is exact.
    EXPECT_EQ(marker.settlement, data.totalSettlement[p]);
    EXPECT_EQ(marker.label, std::to_string(data.points[p].pointNo) + ": " +
                                settlementText(data.totalSettlement[p]));
  }

  // The count of 3 has to agree with the one planDrawing uses, and the lines must keep the order
  // of the pairs, because both lists are compared index by index.
  const std::vector<PointPair> pairs = nearestNeighbourPairs(data, 3);
  ASSERT_EQ(plan.neighbourLines.size(), pairs.size());
  bool severe = false;
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    const NeighbourLine& line = plan.neighbourLines[n];
    EXPECT_EQ(line.pair.first, pairs[n].first);
    EXPECT_EQ(line.pair.second, pairs[n].second);
    EXPECT_EQ(line.pair.category, pairs[n].category);
    EXPECT_EQ(line.from.x, data.points[pairs[n].first].x);
    EXPECT_EQ(line.to.y, data.points[pairs[n].second].y);
    severe = severe || line.pair.category != DistortionCategory::none;
  }
  // The tanks settle far more than the points between them.
  EXPECT_TRUE(severe);

  ASSERT_TRUE(plan.contours.has_value());
  EXPECT_GE(plan.contours->levels.size(), 8u);
  EXPECT_LE(plan.contours->levels.size(), 12u);
  EXPECT_FALSE(plan.contours->diverging);
  EXPECT_EQ(plan.blankNodes, 0);
  EXPECT_TRUE(plan.notes.empty());
  EXPECT_EQ(plan.settlement.size(), plan.grid.nodeCount());
  EXPECT_NE(plan.gridNote.find("counted from layer 1"), std::string::npos) << plan.gridNote;
  EXPECT_NE(plan.gridNote.find(std::to_string(plan.grid.nx) + " x " + std::to_string(plan.grid.ny)),
            std::string::npos);
  EXPECT_EQ(plan.units.length, std::string("ft"));
  EXPECT_EQ(plan.units.settlement, std::string("in"));
  EXPECT_EQ(plan.title, "RIVERSIDE TERMINAL TANK FARM - FOUR STORAGE TANKS, PUMP HOUSE, RACK");
}

TEST(PlanDrawing, HasNoContoursButANoteWhenNothingSettles) {
  std::string deck = exampleDeck("warehouse-us");
  for (const char* loaded :
       {"1  50.0  30.0 100.0  60.0 0.0 0.30 0.0", "1  25.0  30.0   8.0   8.0 0.0 3.00 4.0",
        "1  75.0  30.0   8.0   8.0 0.0 3.00 4.0", "1 130.0  30.0  40.0  20.0 0.5 1.00 0.0",
        "2 130.0  75.0  20.0  20.0 0.0 2.50 0.0"}) {
    std::string unloaded = loaded;
    // The last eight characters of each line are the load and the field after it, as in "0.30
    // 0.0", so four characters from there are the load alone. "0.00" has the same width, which
    // leaves the other columns in place.
    unloaded.replace(unloaded.size() - 8, 4, "0.00");
    // Each pass edits the result of the one before, so all five loads are zero by the end.
    deck = edited(deck, loaded, unloaded);
  }
  const auto run = computedRun(deck);
  const PlanDrawing plan = coarsePlan(*run->data);
  EXPECT_FALSE(plan.contours.has_value());
  // An assertion that stops the test, since reading notes[0] from an empty vector would be
  // undefined. Exactly one note also shows that zeros are not counted as blank nodes.
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(plan.notes[0], "No settlement anywhere on the grid: no contours");
  EXPECT_EQ(plan.outlines.size(), 5u);  // still drawn
  EXPECT_TRUE(std::all_of(plan.settlement.begin(), plan.settlement.end(),
                          [](float v) { return v == 0.0f; }));
}

TEST(PlanDrawing, CentresTheColoursOnZeroWhenTheGroundHeaves) {
  // The slab unloads the ground (an excavation, say) while the footings,
  // the pad and the silo load it.
  const auto run =
      computedRun(edited(exampleDeck("warehouse-us"), "1  50.0  30.0 100.0  60.0 0.0 0.30 0.0",
                         "1  50.0  30.0 100.0  60.0 0.0 -0.80 0.0"));
  const PlanDrawing plan = coarsePlan(*run->data);
  ASSERT_TRUE(plan.contours.has_value());
  EXPECT_TRUE(plan.contours->diverging);
  EXPECT_LT(plan.contours->low, 0.0);
  EXPECT_GT(plan.contours->high, 0.0);
  // The search compares exactly, so zero must be a level in its own right; a rounding remainder
  // such as 1e-17 would not be found.
  EXPECT_NE(std::find(plan.contours->levels.begin(), plan.contours->levels.end(), 0.0),
            plan.contours->levels.end());
  EXPECT_LT(plan.markers[0].settlement, 0.0f);  // point 1 at the slab's centre heaves
}

TEST(PlanDrawing, CountsTheNodesWithoutAFiniteSettlementAndContoursTheRest) {
  // Unloading the abutment by more than the overburden of the soil under it
  // leaves no pressure whose logarithm the slope curves could take.
  const auto run =
      computedRun(edited(exampleDeck("bridge-pier-si"), "1 -25.0  0.0 20.0 14.0 0.0 36.0 0.0",
                         "1 -25.0  0.0 20.0 14.0 0.0 -60.0 0.0"));
  const PlanDrawing plan = coarsePlan(*run->data, 41);
  // Counted independently of planDrawing, with NaN and both infinities taken as blank.
  const auto blank = std::count_if(plan.settlement.begin(), plan.settlement.end(),
                                   [](float v) { return !std::isfinite(v); });
  ASSERT_GT(blank, 0);
  EXPECT_EQ(plan.blankNodes, blank);
  ASSERT_TRUE(plan.contours.has_value());
  // A single non-finite node let into the range would spoil the limits of the colour scale, so
  // both ends are checked.
  EXPECT_TRUE(std::isfinite(plan.contours->low));
  EXPECT_TRUE(std::isfinite(plan.contours->high));
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(plan.notes[0],
            std::to_string(blank) + " grid points without a finite settlement are left blank");
  EXPECT_EQ(plan.markers[4].label, "5: n/a");  // point 5 at the abutment's centre
}

TEST(PlanDrawing, NamesALayerOutsideTheDeck) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  const GridGeometry grid = planGridGeometry(planCover(data, loadOutlines(data)), 11);
  // Only the grid note is read here, so a field of zeros with one value per node stands in for
  // computed settlements.
  const std::vector<float> none(grid.nodeCount(), 0.0f);
  EXPECT_NE(planDrawing(data, grid, none, 3).gridNote.find("counted from layer 3"),
            std::string::npos);
  EXPECT_NE(planDrawing(data, grid, none, 9)
                .gridNote.find("layer 9 (not in the deck: the whole profile)"),
            std::string::npos);
}

TEST(SettlementText, WritesThreeSignificantDigits) {
  EXPECT_EQ(settlementText(4.96f), "4.96");
  EXPECT_EQ(settlementText(96.3f), "96.3");
  EXPECT_EQ(settlementText(0.0635), "0.0635");
  EXPECT_EQ(settlementText(-0.608), "-0.608");
  // Digits before the decimal point are all kept: the value is rounded to a whole number, not to
  // 1230 or an exponent form.
  EXPECT_EQ(settlementText(1234.6), "1235");
  EXPECT_EQ(settlementText(0.0), "0");
  // Leading zeros do not count as significant, so small values get more decimals: six here, again
  // without an exponent.
  EXPECT_EQ(settlementText(0.000123456), "0.000123");
  EXPECT_EQ(settlementText(std::numeric_limits<double>::quiet_NaN()), "n/a");
  EXPECT_EQ(settlementText(-std::numeric_limits<double>::infinity()), "n/a");
}

TEST(DisplayText, TrimsAndMakesDeckTextValidUtf8) {
  EXPECT_EQ(displayText("  SLAB  "), "SLAB");
  EXPECT_EQ(displayText("    "), "");
  EXPECT_EQ(displayText("A\tB\rC"), "A B C");
  EXPECT_EQ(displayText("#1"), "#1");                    // written literally by the renderer
  // 0xC9 would open a two-byte UTF-8 sequence, but nothing follows it, so it is read as Latin-1
  // and encoded as two bytes.
  EXPECT_EQ(displayText("CAF\xC9"), "CAF\xC3\x89");      // Latin-1 É
  EXPECT_EQ(displayText("CAF\xC3\x89"), "CAF\xC3\x89");  // UTF-8 É kept
  EXPECT_EQ(displayText("\xE2\x89\xA4 1/750"), "\xE2\x89\xA4 1/750");  // ≤
  EXPECT_EQ(displayText("\xC3"), "\xC3\x83");                          // a cut sequence
  // These bytes would be a three-byte form of "/", which UTF-8 forbids because one byte suffices.
  // The sequence is rejected whole and each byte is converted on its own as Latin-1, giving three
  // two-byte characters.
  EXPECT_EQ(displayText("\xE0\x80\xAF"), "\xC3\xA0\xC2\x80\xC2\xAF");  // overlong
}

}  // namespace
}  // namespace fsa
