#include "plots/plan/plan_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/deck_reader.hpp"
#include "model/memory_run.hpp"
#include "model/unit_system.hpp"
#include "plots/canvas/picture_text.hpp"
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
  const ProblemData& data = *run->data;
  const std::vector<Outline> outlines = loadOutlines(data);
  ASSERT_EQ(outlines.size(), 5u);
  const char* labels[] = {"SLAB", "F-1", "F-2", "PAD1", "SILO"};
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    EXPECT_EQ(outlines[k].label, labels[k]);
    EXPECT_EQ(outlines[k].entry, static_cast<int32_t>(k) + 1);
  }

  // Every rectangle has the corners the stress computation places it by.
  for (std::size_t k = 0; k < 4; ++k) {
    ASSERT_EQ(outlines[k].kind, OutlineKind::rectangle);
    ASSERT_EQ(outlines[k].vertices.size(), 4u);
    const RectangleCorners corners = rectangleCorners(data.areas[static_cast<int32_t>(k) + 1]);
    for (int c = 1; c <= 4; ++c) {
      EXPECT_EQ(outlines[k].vertices[static_cast<std::size_t>(c) - 1].x, corners.x[c]);
      EXPECT_EQ(outlines[k].vertices[static_cast<std::size_t>(c) - 1].y, corners.y[c]);
    }
  }
  // PAD1, 40 x 20 at (130, 30) with slope 0.5: its xlen side rises one in
  // two from +x towards +y, and the corners sit at the half sides from the
  // centre.
  const std::vector<PlanXY>& pad = outlines[3].vertices;
  EXPECT_NEAR(distance(pad[0], pad[1]), 40.0, 1e-9);
  EXPECT_NEAR(distance(pad[0], pad[3]), 20.0, 1e-9);
  EXPECT_NEAR((pad[1].y - pad[0].y) / (pad[1].x - pad[0].x), 0.5, 1e-12);
  EXPECT_NEAR(0.5 * (pad[0].x + pad[2].x), 130.0, 1e-9);
  EXPECT_NEAR(0.5 * (pad[0].y + pad[2].y), 30.0, 1e-9);
  EXPECT_NEAR(pad[1].x, 130.0 + 20.0 * 2.0 / std::sqrt(5.0) + 10.0 / std::sqrt(5.0), 1e-9);

  // SILO: xlen 20 is the diameter.
  const Outline& silo = outlines[4];
  EXPECT_EQ(silo.kind, OutlineKind::circle);
  EXPECT_EQ(silo.vertices.size(), static_cast<std::size_t>(kCircleVertices));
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
    EXPECT_EQ(outlines[k].label, "P" + std::to_string(k));
  }
  const std::vector<PlanXY> expected = {{27.0, -2.0}, {33.0, -2.0}, {33.0, 2.0}, {27.0, 2.0}};
  ASSERT_EQ(outlines[2].vertices.size(), expected.size());
  for (std::size_t v = 0; v < expected.size(); ++v) {
    EXPECT_EQ(outlines[2].vertices[v].x, expected[v].x);
    EXPECT_EQ(outlines[2].vertices[v].y, expected[v].y);
  }

  // A slope on a pile entry (it never has one from the deck) turns nothing.
  ProblemData turned = data;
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
  const double padRight = 130.0 + 20.0 * 2.0 / std::sqrt(5.0) + 10.0 / std::sqrt(5.0);
  EXPECT_NEAR(box.xmax, padRight, 1e-9);

  EXPECT_EQ(planCover(ProblemData{}, {}).width(), 0.0);
}

/// The plan of a deck on a coarse grid.
PlanDrawing coarsePlan(const ProblemData& data, int32_t nodes = 21) {
  const GridGeometry grid = planGridGeometry(planCover(data, loadOutlines(data)), nodes);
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
    EXPECT_EQ(marker.position, p);
    EXPECT_EQ(marker.pointNo, data.points[p].pointNo);
    EXPECT_EQ(marker.at.x, data.points[p].x);
    EXPECT_EQ(marker.at.y, data.points[p].y);
    EXPECT_EQ(marker.settlement, data.totalSettlement[p]);
    EXPECT_EQ(marker.label, std::to_string(data.points[p].pointNo) + ": " +
                                quotedSettlement(data.totalSettlement[p], plan.units));
  }

  // The neighbour pairs, each once, in drawing order (the worst last).
  const std::vector<PointPair> pairs = nearestNeighbourPairs(data, 3);
  ASSERT_EQ(plan.neighbourLines.size(), pairs.size());
  bool severe = false;
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    const NeighbourLine& line = plan.neighbourLines[n];
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const PointPair& p) {
      return p.first == line.pair.first && p.second == line.pair.second;
    });
    ASSERT_NE(pair, pairs.end()) << line.pair.first << "-" << line.pair.second;
    EXPECT_EQ(line.pair.category, pair->category);
    EXPECT_EQ(line.from.x, data.points[pair->first].x);
    EXPECT_EQ(line.to.y, data.points[pair->second].y);
    if (n > 0) {
      EXPECT_LE(drawingRank(plan.neighbourLines[n - 1].pair.category),
                drawingRank(line.pair.category));
    }
    severe = severe || line.pair.category != DistortionCategory::none;
  }
  // The tanks settle far more than the points between them.
  EXPECT_TRUE(severe);

  ASSERT_TRUE(plan.contours.has_value());
  EXPECT_GE(plan.contours->levels.size(), 5u);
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

/// Points along the x axis with their total settlements (in, U.S. units).
std::unique_ptr<ProblemData> pointsInARow(
    const std::vector<std::pair<float, float>>& xAndSettlement) {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = kUnitSystemUS;
  data->units = unitSystemFor(kUnitSystemUS);
  for (const auto& [x, settlement] : xAndSettlement) {
    const int32_t p = ++data->control.pointCount;
    data->points[p] = SettlementPoint{p, x, 0.0f, 1, 1};
    data->totalSettlement[p] = settlement;
  }
  return data;
}

/// The pair of the last line drawn through (x, 0): the one seen there.
std::pair<int32_t, int32_t> seenAt(const std::vector<NeighbourLine>& lines, double x) {
  std::pair<int32_t, int32_t> seen{0, 0};
  for (const NeighbourLine& line : lines) {
    if (std::min(line.from.x, line.to.x) < x && x < std::max(line.from.x, line.to.x)) {
      seen = {line.pair.first, line.pair.second};
    }
  }
  return seen;
}

TEST(NeighbourLines, ThePanelCrackingPairOfAWallLineIsTheOneSeen) {
  // Four points 20 ft apart along a wall, the third 1.2 in below the others:
  // 2-3 and 3-4 at 1.2 in over 240 in (1/200, panel cracking), 1-3 over 480
  // in (1/400, beyond the safe limit); 1-2, 1-4 and 2-4 settle alike (none).
  // In pair order 2-4 would come after 2-3 and cover it in grey.
  const auto data = pointsInARow({{0, 1.0f}, {20, 1.0f}, {40, 2.2f}, {60, 1.0f}});
  const std::vector<NeighbourLine> lines = neighbourLines(*data);

  const struct {
    double x;
    std::pair<int32_t, int32_t> seen;
    DistortionCategory category;
  } cases[] = {
      {10.0, {1, 3}, DistortionCategory::beyondSafeLimit},
      {30.0, {2, 3}, DistortionCategory::panelCracking},
      {50.0, {3, 4}, DistortionCategory::panelCracking},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seenAt(lines, c.x), c.seen) << "at x = " << c.x;
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const NeighbourLine& l) {
      return std::pair(l.pair.first, l.pair.second) == c.seen;
    });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line->pair.category, c.category) << "at x = " << c.x;
  }

  // Within a category the pairs keep their order.
  std::vector<std::pair<int32_t, int32_t>> order;
  for (const NeighbourLine& line : lines) order.emplace_back(line.pair.first, line.pair.second);
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{
                       {1, 2}, {1, 4}, {2, 4}, {1, 3}, {2, 3}, {3, 4}}));
}

TEST(NeighbourLines, AnUndefinedPairNeverHidesAKnownOne) {
  // Point 2 has no settlement: 1-2 and 2-3 are undefined and go under 1-3
  // (none), which runs along both.
  const auto data =
      pointsInARow({{0, 0.5f}, {10, std::numeric_limits<float>::quiet_NaN()}, {20, 0.5f}});
  const std::vector<NeighbourLine> lines = neighbourLines(*data);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].pair.category, DistortionCategory::undefined);
  EXPECT_EQ(lines[1].pair.category, DistortionCategory::undefined);
  EXPECT_EQ(seenAt(lines, 5.0), std::pair(1, 3));
  EXPECT_EQ(seenAt(lines, 15.0), std::pair(1, 3));
  EXPECT_EQ(lines[2].pair.category, DistortionCategory::none);
}

TEST(PlanDrawing, HasNoContoursButANoteWhenNothingSettles) {
  std::string deck = exampleDeck("warehouse-us");
  for (const char* loaded :
       {"1  50.0  30.0 100.0  60.0 0.0 0.30 0.0", "1  25.0  30.0   8.0   8.0 0.0 3.00 4.0",
        "1  75.0  30.0   8.0   8.0 0.0 3.00 4.0", "1 130.0  30.0  40.0  20.0 0.5 1.00 0.0",
        "2 130.0  75.0  20.0  20.0 0.0 2.50 0.0"}) {
    std::string unloaded = loaded;
    unloaded.replace(unloaded.size() - 8, 4, "0.00");
    deck = edited(deck, loaded, unloaded);
  }
  const auto run = computedRun(deck);
  const PlanDrawing plan = coarsePlan(*run->data);
  EXPECT_FALSE(plan.contours.has_value());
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
  const auto blank = std::count_if(plan.settlement.begin(), plan.settlement.end(),
                                   [](float v) { return !std::isfinite(v); });
  ASSERT_GT(blank, 0);
  EXPECT_EQ(plan.blankNodes, blank);
  ASSERT_TRUE(plan.contours.has_value());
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
  const std::vector<float> none(grid.nodeCount(), 0.0f);
  EXPECT_NE(planDrawing(data, grid, none, 3).gridNote.find("counted from layer 3"),
            std::string::npos);
  EXPECT_NE(planDrawing(data, grid, none, 9)
                .gridNote.find("layer 9 (not in the deck: the whole profile)"),
            std::string::npos);
}

double polygonArea(const std::vector<PlanXY>& polygon) {
  double twice = 0.0;
  for (std::size_t n = 0; n < polygon.size(); ++n) {
    const PlanXY& a = polygon[n];
    const PlanXY& b = polygon[(n + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5 * twice;
}

// On a field rising along x, each band is a strip whose area its edges
// give exactly; the bands together cover the raster once; each band's
// pieces in a row of cells are one polygon; a blank node leaves its cells.
TEST(BandPieces, TileTheRasterOnePolygonPerBandAndRow) {
  GridGeometry grid;
  grid.x0 = 10.0;
  grid.y0 = -5.0;
  grid.spacing = 0.5;
  grid.nx = 41;  // x from 10 to 30
  grid.ny = 21;  // y from -5 to 5
  std::vector<float> field(grid.nodeCount());
  for (int32_t j = 0; j < grid.ny; ++j) {
    for (int32_t i = 0; i < grid.nx; ++i) {
      field[grid.index(i, j)] = static_cast<float>(0.1 * (grid.x(i) - 10.0) + 0.01 * j * j);
    }
  }
  const std::vector<double> edges = {0.0, 0.35, 0.8, 1.25, 2.0, 6.0};  // the field spans 0 to 6
  double total = 0.0;
  for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
    SCOPED_TRACE(b);
    const auto pieces = bandPieces(grid, field, edges[b], edges[b + 1]);
    double area = 0.0;
    for (const auto& piece : pieces) {
      const double a = polygonArea(piece);
      EXPECT_GT(a, 0.0) << "anticlockwise and not empty";
      area += a;
    }
    total += area;
    EXPECT_LE(pieces.size(), static_cast<std::size_t>(grid.ny - 1));
  }
  EXPECT_NEAR(total, 20.0 * 10.0, 1e-9);

  // Without the squared term the field is linear: the band from 0.35 to
  // 0.8 is the strip from x = 13.5 to 18, 4.5 wide and 10 high.
  for (int32_t j = 0; j < grid.ny; ++j) {
    for (int32_t i = 0; i < grid.nx; ++i) {
      field[grid.index(i, j)] = static_cast<float>(0.1 * (grid.x(i) - 10.0));
    }
  }
  double strip = 0.0;
  const auto pieces = bandPieces(grid, field, 0.35, 0.8);
  EXPECT_EQ(pieces.size(), static_cast<std::size_t>(grid.ny - 1));
  for (const auto& piece : pieces) strip += polygonArea(piece);
  EXPECT_NEAR(strip, 4.5 * 10.0, 1e-5);

  // A blank node: its four cells are left out of every band.
  field[grid.index(20, 10)] = std::numeric_limits<float>::quiet_NaN();
  double covered = 0.0;
  for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
    for (const auto& piece : bandPieces(grid, field, edges[b], edges[b + 1])) {
      covered += polygonArea(piece);
    }
  }
  EXPECT_NEAR(covered, 200.0 - 4 * 0.25, 1e-9);
}

TEST(LevelText, WritesTheDecimalsOfTheStep) {
  EXPECT_EQ(levelText(0.5, 0.5), "0.5");
  EXPECT_EQ(levelText(2.0, 0.5), "2.0");
  EXPECT_EQ(levelText(60.0, 10.0), "60");
  EXPECT_EQ(levelText(0.025, 0.005), "0.025");
  EXPECT_EQ(levelText(-1e-17, 0.1), "0.0");
  EXPECT_EQ(levelText(-0.2, 0.1), "-0.2");
}

/// The plan of a capacity deck, read but not computed: 150 points and 150
/// tanks; its settlements are made up, as wide as real ones.
PlanDrawing capacityPlan() {
  MemoryRun memory(
      testing_support::deckText(std::filesystem::path(FSA_BENCH_DECKS) / "circles.dat"));
  RunContext run = memory.context();
  readInputDeck(run);
  ProblemData& data = *memory.data;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    data.totalSettlement[p] = 1.234f + 0.0871f * static_cast<float>(p);
  }
  const GridGeometry grid = planGridGeometry(planCover(data, loadOutlines(data)), 21);
  std::vector<float> field(grid.nodeCount());
  for (int32_t j = 0; j < grid.ny; ++j) {
    for (int32_t i = 0; i < grid.nx; ++i) {
      field[grid.index(i, j)] = static_cast<float>(std::sin(0.3 * i) + std::cos(0.4 * j) + 2.0);
    }
  }
  return planDrawing(data, grid, std::move(field), 1);
}

bool overlap(const WorldBox& a, const WorldBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// At 150 points the labels that find no room are listed instead of
// overprinted: no box over another, over a marker or over a leader line.
TEST(PlanLabels, NeverCollideOnTheCapacityDeck) {
  const PlanDrawing plan = capacityPlan();
  ASSERT_EQ(plan.markers.size(), 150u);
  const GridGeometry& grid = plan.grid;
  const WorldBox window{grid.x0, grid.xEnd(), grid.y0, grid.yEnd()};
  LabelMetrics metrics;
  // As on the page: the plan 290 mm wide, labels 5 mm high.
  metrics.perMmX = (grid.xEnd() - grid.x0) / 290.0;
  metrics.perMmY = metrics.perMmX;
  metrics.charMm = 5.0;
  const PlanLabels labels = planLabels(plan, metrics, window);

  EXPECT_EQ(labels.points.size() + labels.unlabelled.size(), 150u);
  EXPECT_GT(labels.points.size(), 25u);
  EXPECT_FALSE(labels.contours.empty());
  std::vector<WorldBox> boxes;
  for (const auto* group : {&labels.points, &labels.areas, &labels.contours, &labels.notes}) {
    for (const PlacedText& label : *group) {
      EXPECT_TRUE(label.box.inside(window)) << label.text;
      boxes.push_back(label.box);
    }
  }
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      ASSERT_FALSE(overlap(boxes[a], boxes[b])) << "labels " << a << " and " << b;
    }
    for (const PointMarker& marker : plan.markers) {
      const WorldBox dot{marker.at.x - 1.0 * metrics.perMmX, marker.at.x + 1.0 * metrics.perMmX,
                         marker.at.y - 1.0 * metrics.perMmY, marker.at.y + 1.0 * metrics.perMmY};
      ASSERT_FALSE(overlap(boxes[a], dot)) << "label " << a << " over point " << marker.pointNo;
    }
  }
  // A leader line reaches its own label and passes under no other: sample
  // it and find no point inside another box.
  for (const auto& leader : labels.leaders) {
    for (int k = 1; k < 50; ++k) {
      const double t = k / 50.0;
      const PlanXY at{leader[0].x + t * (leader[1].x - leader[0].x),
                      leader[0].y + t * (leader[1].y - leader[0].y)};
      int inside = 0;
      for (const WorldBox& box : boxes) {
        inside += at.x > box.x0 && at.x < box.x1 && at.y > box.y0 && at.y < box.y1 ? 1 : 0;
      }
      ASSERT_EQ(inside, 0) << "a leader line runs under a label";
    }
  }
  // Every point is either labelled or listed, each once.
  std::vector<std::string> all;
  for (const PlacedText& label : labels.points) all.push_back(label.text);
  all.insert(all.end(), labels.unlabelled.begin(), labels.unlabelled.end());
  std::vector<std::string> expected;
  for (const PointMarker& marker : plan.markers) expected.push_back(marker.label);
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

// The table under the plan says what its entries are: an area is listed by
// its name, not as a point's "number: total settlement".
TEST(PlanLabels, TheTableOfUnlabelledSaysWhatItsEntriesAre) {
  PlanLabels labels;
  EXPECT_EQ(unlabelledHeading(labels, "in"), "");
  labels.unlabelled = {"3: 1.25"};
  EXPECT_EQ(unlabelledHeading(labels, "in"),
            "Points not labelled on the plan for want of room (number: total settlement (in)):");
  labels.unlabelledAreas = {"SILO"};
  EXPECT_EQ(unlabelledHeading(labels, "mm"),
            "Not labelled on the plan for want of room: points (number: total settlement (mm)), "
            "then areas:");
  labels.unlabelled.clear();
  EXPECT_EQ(unlabelledHeading(labels, "mm"), "Areas not labelled on the plan for want of room:");
  // A pile group's footing is no area: it is listed as what it is.
  labels.unlabelledPiles = {"P2"};
  EXPECT_EQ(unlabelledHeading(labels, "mm"),
            "Not labelled on the plan for want of room: areas, then pile footings:");
  EXPECT_EQ(unlabelledEntries(labels), (std::vector<std::string>{"area SILO", "pile footing P2"}));
  labels.unlabelledAreas.clear();
  EXPECT_EQ(unlabelledHeading(labels, "mm"),
            "Pile footings not labelled on the plan for want of room:");
  labels.unlabelled = {"3: 1.25"};
  EXPECT_EQ(unlabelledEntries(labels), (std::vector<std::string>{"3: 1.25", "pile footing P2"}));
}

// On a plan crowded with labels, the outlines whose labels found no room
// are sorted by what they are: a pile group's footing never among the areas.
TEST(PlanLabels, ListsAPileFootingWithoutRoomAsAPileFooting) {
  PlanDrawing plan;
  Outline area;
  area.kind = OutlineKind::rectangle;
  area.label = "SLAB";
  area.centre = {5.0, 5.0};
  area.vertices = {{4.0, 4.0}, {6.0, 4.0}, {6.0, 6.0}, {4.0, 6.0}};
  Outline pile = area;
  pile.kind = OutlineKind::pileFooting;
  pile.label = "P1";
  plan.outlines = {area, pile};
  LabelMetrics metrics;
  // Labels as tall as the window: neither finds room.
  metrics.charMm = 40.0;
  const PlanLabels labels = planLabels(plan, metrics, {0.0, 10.0, 0.0, 10.0});
  EXPECT_EQ(labels.unlabelledAreas, std::vector<std::string>{"SLAB"});
  EXPECT_EQ(labels.unlabelledPiles, std::vector<std::string>{"P1"});
}

}  // namespace
}  // namespace fsa
