#include "plots/plan_grid.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "input/deck_reader.hpp"
#include "plots/computed_deck.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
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

TEST(GridProgressLine, ShowsPointsDoneAndTimeLeft) {
  EXPECT_EQ(gridProgressLine("site", 1200, 6561, 4.4),
            "site: plan grid, 1200 of 6561 points, about 4 s left");
  EXPECT_EQ(gridProgressLine("big", 10, 160801, 185.0),
            "big: plan grid, 10 of 160801 points, about 3 min left");
  EXPECT_EQ(gridProgressLine("x", 5, 5, -0.2), "x: plan grid, 5 of 5 points, about 0 s left");
}

}  // namespace
}  // namespace fsa
