#include "plots/plan/plan_grid.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "input/deck_reader.hpp"
#include "plots/computed_deck.hpp"
#include "plots/plan/plan_drawing.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::edited;
using testing_support::exampleDeck;

void expectCovers(const GridGeometry& grid, const PlanBox& cover) {
  const double mx = kGridMargin * cover.width();
  const double my = kGridMargin * cover.height();
  const double slack = 1e-9 * std::max(cover.width(), cover.height());
  EXPECT_LE(grid.x0, cover.xmin - mx + slack);
  EXPECT_GE(grid.xEnd(), cover.xmax + mx - slack);
  EXPECT_LE(grid.y0, cover.ymin - my + slack);
  EXPECT_GE(grid.yEnd(), cover.ymax + my - slack);
}

TEST(PlanGridGeometry, PutsTheNodesAlongTheLongerSideAndCoversTheBoxWithItsMargin) {
  // Wider than high: 81 nodes across 120 % of the width.
  const PlanBox wide{-35.0, 33.0, -7.0, 7.0};
  GridGeometry grid = planGridGeometry(wide, 81);
  EXPECT_EQ(grid.nx, 81);
  EXPECT_DOUBLE_EQ(grid.spacing, 1.2 * 68.0 / 80.0);
  EXPECT_DOUBLE_EQ(grid.x0, -35.0 - 6.8);
  EXPECT_NEAR(grid.xEnd(), 33.0 + 6.8, 1e-12);
  // 16.8 high is less than a quarter of 81.6: widened to 20.4, 20
  // intervals of 1.02, centred on the box.
  EXPECT_EQ(grid.ny, 21);
  EXPECT_NEAR(0.5 * (grid.y0 + grid.yEnd()), 0.0, 1e-12);
  expectCovers(grid, wide);
  // 24 high: 23.5 intervals, so 24 of them.
  const PlanBox lower{-35.0, 33.0, 0.0, 20.0};
  grid = planGridGeometry(lower, 81);
  EXPECT_EQ(grid.nx, 81);
  EXPECT_EQ(grid.ny, 25);
  EXPECT_NEAR(0.5 * (grid.y0 + grid.yEnd()), 10.0, 1e-12);
  expectCovers(grid, lower);

  // Higher than wide: the nodes go along y.
  const PlanBox tall{0.0, 30.0, 10.0, 110.0};
  grid = planGridGeometry(tall, 41);
  EXPECT_EQ(grid.ny, 41);
  EXPECT_DOUBLE_EQ(grid.spacing, 3.0);
  EXPECT_EQ(grid.nx, 13);  // 36 at 3.0: 12 intervals exactly, no more
  expectCovers(grid, tall);

  // A square takes the count on both sides.
  grid = planGridGeometry({0.0, 10.0, 0.0, 10.0}, 11);
  EXPECT_EQ(grid.nx, 11);
  EXPECT_EQ(grid.ny, 11);
}

TEST(PlanGridGeometry, WidensALineAndGivesAPointARoom) {
  // Points on a line: the other side gets a quarter of the longer one.
  GridGeometry grid = planGridGeometry({0.0, 100.0, 5.0, 5.0}, 81);
  EXPECT_EQ(grid.nx, 81);
  EXPECT_EQ(grid.ny, 21);  // 30 at 1.5
  EXPECT_NEAR(0.5 * (grid.y0 + grid.yEnd()), 5.0, 1e-12);
  // A single point: 10 units square around it.
  grid = planGridGeometry({3.0, 3.0, -2.0, -2.0}, 11);
  EXPECT_EQ(grid.nx, 11);
  EXPECT_EQ(grid.ny, 11);
  EXPECT_DOUBLE_EQ(grid.x0, -2.0);
  EXPECT_DOUBLE_EQ(grid.yEnd(), 3.0);
}

TEST(PlanGridGeometry, IndexesRowsOfXAndRoundsNodesOnceToSinglePrecision) {
  GridGeometry grid;
  grid.x0 = 0.1;
  grid.y0 = -0.2;
  grid.spacing = 0.3;
  grid.nx = 4;
  grid.ny = 3;
  EXPECT_EQ(grid.nodeCount(), 12u);
  EXPECT_EQ(grid.index(0, 0), 0u);
  EXPECT_EQ(grid.index(3, 0), 3u);
  EXPECT_EQ(grid.index(0, 1), 4u);
  EXPECT_EQ(grid.index(3, 2), 11u);
  const VirtualPoint node = grid.node(2, 1, 7);
  EXPECT_EQ(node.x, static_cast<float>(0.1 + 2 * 0.3));
  EXPECT_EQ(node.y, static_cast<float>(-0.2 + 0.3));
  EXPECT_EQ(node.startSublayer, 7);
}

uint32_t bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// A node on a deck point, counted from that point's first layer, settles
// exactly as the point: the same floats, bit for bit.
TEST(GridSettlements, ANodeOnADeckPointGetsItsTotalSettlementBitForBit) {
  for (const char* example : {"warehouse-us", "bridge-pier-si", "tank-farm-large"}) {
    SCOPED_TRACE(example);
    const auto run = computedRun(exampleDeck(example));
    const ProblemData& data = *run->data;
    ASSERT_GT(data.control.pointCount, 0);
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      const SettlementPoint& point = data.points[p];
      GridGeometry grid;
      grid.x0 = point.x;
      grid.y0 = point.y;
      grid.spacing = 0.75;
      grid.nx = 3;
      grid.ny = 2;
      const int32_t start = startSublayerFor(data, point.firstLayer);
      ASSERT_EQ(start, point.startSublayer) << "point " << p;
      const std::vector<float> settlement = gridSettlements(data, grid, start, false, example);
      ASSERT_EQ(settlement.size(), 6u);
      EXPECT_EQ(bits(settlement[grid.index(0, 0)]), bits(data.totalSettlement[p]))
          << "point " << p << ": " << settlement[0] << " against " << data.totalSettlement[p];
    }
  }
}

TEST(GridSettlements, FillsEveryNodeInIndexOrder) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  // Nodes on points 5 and 6 of the deck, (130, 75) and (140, 75), and the
  // ones between: a row of x first, so node 2 of row 0 is point 6.
  GridGeometry grid;
  grid.x0 = 130.0;
  grid.y0 = 75.0;
  grid.spacing = 5.0;
  grid.nx = 3;
  grid.ny = 2;
  const std::vector<float> settlement = gridSettlements(data, grid, 1, false, "warehouse-us");
  ASSERT_EQ(settlement.size(), 6u);
  EXPECT_EQ(bits(settlement[0]), bits(data.totalSettlement[5]));
  EXPECT_EQ(bits(settlement[2]), bits(data.totalSettlement[6]));
  // Under the silo the middle node settles more than its rim, and y = 80
  // differs from y = 75.
  EXPECT_GT(settlement[0], settlement[2]);
  EXPECT_NE(settlement[3], settlement[0]);
}

/// The warehouse's soil under one 10 ft footing (3 ksf) on a site whose
/// points span 3,000 ft: one point far off at each corner, one under the
/// footing.
std::string smallFootingOnAHugeSite() {
  std::string deck = edited(exampleDeck("warehouse-us"), "4 4 6 5", "4 4 3 1");
  const std::size_t points = deck.find("1  50.0  30.0 1");
  const std::size_t end = deck.find("\nC ===");
  deck = deck.substr(0, points) +
         "1 0.0 0.0 1\n"
         "2 3000.0 3000.0 1\n"
         "3 1234.0 1567.0 1\n"
         "FOOT\n"
         "1 1234.0 1567.0 10.0 10.0 0.0 3.00 0.0\n"
         "0\n"
         "1\n" +
         deck.substr(end);
  return deck;
}

PlanFieldRequest requestFor(const ProblemData& data, int32_t rasterNodes) {
  PlanFieldRequest request = planFieldRequest(data, rasterNodes);
  request.what = "test";
  return request;
}

// The uniform grid of 81 nodes has 45 ft between nodes and sees nothing of
// a 10 ft footing; the refined grid puts nodes on it and its colours reach
// the point under it.
TEST(PlanField, RefinesAroundASmallLoadOnAHugeSiteAndScalesToThePointUnderIt) {
  const auto run = computedRun(smallFootingOnAHugeSite());
  const ProblemData& data = *run->data;
  const float underFooting = data.totalSettlement[3];
  ASSERT_GT(underFooting, 1.0f);

  const PlanField field = planField(data, requestFor(data, 81));
  EXPECT_LE(field.computed.size(), std::size_t{81 * 81});
  EXPECT_TRUE(field.unresolvedLoads.empty());
  EXPECT_LE(field.finestCell, kLoadCellFraction * 10.0);
  std::size_t onFooting = 0;
  float largest = 0.0f;
  for (const ComputedNode& node : field.computed) {
    if (std::fabs(node.x - 1234.0f) <= 5.0f && std::fabs(node.y - 1567.0f) <= 5.0f) ++onFooting;
    largest = std::max(largest, node.settlement);
  }
  EXPECT_GE(onFooting, 4u) << "nodes on the 10 ft footing";
  EXPECT_GT(largest, 0.5f * underFooting);

  const PlanDrawing plan = planDrawing(data, field, 1);
  ASSERT_TRUE(plan.contours.has_value());
  EXPECT_LE(plan.contours->levels.front(), underFooting);
  EXPECT_GE(plan.contours->levels.back(), underFooting);
  EXPECT_GE(plan.contours->high, underFooting);
  EXPECT_TRUE(plan.notes.empty()) << plan.notes.front();
}

// Out of budget, the loads left coarse are named on the plan.
TEST(PlanField, NamesTheLoadsItCouldNotResolveWithinTheBudget) {
  const auto run = computedRun(smallFootingOnAHugeSite());
  const ProblemData& data = *run->data;
  PlanFieldRequest request = requestFor(data, 81);
  request.nodeBudget = 300;  // the coarse cells alone take 17 x 17
  const PlanField field = planField(data, request);
  EXPECT_LE(field.computed.size(), 300u);
  ASSERT_EQ(field.unresolvedLoads.size(), 1u);
  EXPECT_EQ(field.unresolvedLoads[0], "FOOT");
  const PlanDrawing plan = planDrawing(data, field, 1);
  ASSERT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(plan.notes[0], "Grid limit: contours coarse near FOOT");
}

// Every node is the engine's own value at the node's single-precision
// position, and a node on a deck point settles as the point, bit for bit.
TEST(PlanField, ComputesEveryNodeAsADeckPointThere) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  PlanFieldRequest request = requestFor(data, 41);
  // 16 coarse cells of 1 ft centred on point 5, (130, 75): a lattice line
  // through it in x and y.
  request.extent = PlanBox{122.0, 138.0, 67.0, 83.0};
  const PlanField field = planField(data, request);
  EXPECT_EQ(field.frame.xmin, 122.0);
  EXPECT_EQ(field.frame.ymax, 83.0);
  bool onPoint = false;
  std::vector<VirtualPoint> sample;
  std::vector<float> got;
  for (std::size_t n = 0; n < field.computed.size(); n += 37) {
    const ComputedNode& node = field.computed[n];
    sample.push_back({node.x, node.y, 1});
    got.push_back(node.settlement);
  }
  const std::vector<float> expected = virtualPointSettlements(data, sample);
  for (std::size_t k = 0; k < sample.size(); ++k) {
    EXPECT_EQ(bits(got[k]), bits(expected[k])) << sample[k].x << ", " << sample[k].y;
  }
  for (const ComputedNode& node : field.computed) {
    if (node.x == 130.0f && node.y == 75.0f) {
      onPoint = true;
      EXPECT_EQ(bits(node.settlement), bits(data.totalSettlement[5]));
    }
  }
  EXPECT_TRUE(onPoint);
}

// The frame holds the trough out to the contour nearest zero: no node on
// its edge reaches that level, and it stays within twice the usual frame.
TEST(PlanField, FramesTheTroughOutToTheLowestContour) {
  for (const char* example : {"bridge-pier-si", "warehouse-us", "tank-farm-large"}) {
    SCOPED_TRACE(example);
    const auto run = computedRun(exampleDeck(example));
    const ProblemData& data = *run->data;
    const PlanFieldRequest request = requestFor(data, 81);
    const PlanField field = planField(data, request);
    const PlanDrawing plan = planDrawing(data, field, 1);
    ASSERT_TRUE(plan.contours.has_value());
    ASSERT_FALSE(plan.contours->lineLevels.empty());
    const double lowest = plan.contours->lineLevels.front();
    ASSERT_GT(lowest, 0.0);
    const GridGeometry& raster = field.raster;
    for (int32_t j = 0; j < raster.ny; ++j) {
      for (int32_t i = 0; i < raster.nx; ++i) {
        if (i != 0 && j != 0 && i != raster.nx - 1 && j != raster.ny - 1) continue;
        ASSERT_LT(field.settlement[raster.index(i, j)], lowest)
            << "edge node " << raster.x(i) << ", " << raster.y(j);
      }
    }
    const PlanBox limit = frameLimit(request.cover, 81);
    EXPECT_GE(field.frame.xmin, limit.xmin - 1e-9 * limit.width());
    EXPECT_LE(field.frame.xmax, limit.xmax + 1e-9 * limit.width());
    EXPECT_GE(field.frame.ymin, limit.ymin - 1e-9 * limit.height());
    EXPECT_LE(field.frame.ymax, limit.ymax + 1e-9 * limit.height());
    EXPECT_LE(field.computed.size(), std::size_t{81 * 81 / 3});
  }
}

TEST(FrameAround, TakesTheNodesBeyondTheLevelAndStaysInItsLimit) {
  const PlanBox wanted{0.0, 10.0, 0.0, 10.0};
  const PlanBox limit{-20.0, 30.0, -20.0, 30.0};
  const std::vector<ComputedNode> nodes = {
      {-5.0f, 5.0f, 2.0f}, {25.0f, 5.0f, 0.5f}, {5.0f, 28.0f, 1.0f}, {5.0f, -15.0f, -3.0f}};
  // Level 1: the nodes at -5 and (5, 28), each with a 3 unit margin, the
  // second cut at the limit.
  PlanBox frame = frameAround(wanted, nodes, 1.0, 3.0, limit);
  EXPECT_EQ(frame.xmin, -8.0);
  EXPECT_EQ(frame.xmax, 10.0);
  EXPECT_EQ(frame.ymin, 0.0);
  EXPECT_EQ(frame.ymax, 30.0);
  // Heave: level -1 takes only the node at -3.
  frame = frameAround(wanted, nodes, -1.0, 3.0, limit);
  EXPECT_EQ(frame.xmin, 0.0);
  EXPECT_EQ(frame.ymin, -18.0);
  EXPECT_EQ(frame.ymax, 10.0);
  // No level: the wanted box.
  frame = frameAround(wanted, nodes, 0.0, 3.0, limit);
  EXPECT_EQ(frame.xmin, 0.0);
  EXPECT_EQ(frame.ymax, 10.0);
}

TEST(GridProgressLine, ShowsPointsDoneAndTimeLeft) {
  EXPECT_EQ(gridProgressLine("site", 1200, 6561, 4.4),
            "site: plan grid, 1200 of 6561 points, about 4 s left");
  EXPECT_EQ(gridProgressLine("big", 10, 160801, 185.0),
            "big: plan grid, 10 of 160801 points, about 3 min left");
  EXPECT_EQ(gridProgressLine("x", 5, 5, -0.2), "x: plan grid, 5 of 5 points, about 0 s left");
}

}  // namespace
}  // namespace fsa
