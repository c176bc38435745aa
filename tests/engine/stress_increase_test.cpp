#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_steps.hpp"
#include "input/sublayers.hpp"
#include "model/memory_run.hpp"
#include "model/unit_system.hpp"
#include "records/run_end.hpp"
#include "stress/load_entry_stress.hpp"
#include "stress/rectangle_position.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

/// One soil layer 12 units deep (depth points every 0.25), unit loads.
struct StressProblem : MemoryRun {
  StressProblem() {
    data->units = unitSystemFor(1);
    data->control.layerCount = 1;
    data->control.curveCount = 1;
    data->layers[1] = SoilLayer{1, 12.0f, 120.0f, 1, 1.0f};
    data->layerBoundaryDepth[1] = 12.0f;
    buildSublayers(*data);
  }

  void addPoint(float x, float y, int32_t start = 1) {
    int32_t p = ++data->control.pointCount;
    data->points[p] = SettlementPoint{p, x, y, 1, start};
  }

  LoadedArea& addArea(int32_t shape, float x, float y, float xlen, float ylen, float slope = 0.0f,
                      float elevation = 0.0f) {
    int32_t m = ++data->control.areaCount;
    LoadedArea& area = data->areas[m];
    area.shape = shape;
    area.centerX = x;
    area.centerY = y;
    area.xlen = xlen;
    area.ylen = ylen;
    area.slope = slope;
    area.loading = 1.0f;
    area.elevation = elevation;
    return area;
  }

  void run() {
    RunContext run = context();
    computeStressIncrease(run);
  }

  /// The stress at a depth (a multiple of 0.25) below point p.
  float at(int32_t p, float depth) const {
    auto i = static_cast<int32_t>(std::lround(depth / 0.25f)) + 1;
    return data->pointStress[p][i];
  }
};

struct SquareCase {
  float x;
  float y;
  float depth;
  double stress;
};

TEST(ComputeStressIncrease, TwoByTwoSquareAtEveryPosition) {
  const SquareCase cases[] = {
      {0, 0, 0, 1.0},
      {1, 0, 0, 0.5},
      {1, 1, 0, 0.25},
      {2, 0, 0, 0.0},
      {0, 0, 1, 0.70088},
      {1, 0, 1, 0.39988},
      {1, 1, 1, 0.23246},
      {2, 0, 1, 0.05636},
      {0, 2, 1, 0.05636},
      {0, -2, 1, 0.05636},
      {-2, 0, 1, 0.05636},
      {2, 2, 1, 0.01234},
      {-2, 2, 1, 0.01234},
      {2, -2, 1, 0.01234},
      {-2, -2, 1, 0.01234},
      {0, 0, 2, 0.33610},
      // just outside the right edge: within the tolerance, then beyond it
      {1.02f, 0, 1, 0.41084},
      {1.03f, 0, 1, 0.38398},
  };
  StressProblem problem;
  for (const SquareCase& c : cases) problem.addPoint(c.x, c.y);
  problem.addArea(1, 0.0f, 0.0f, 2.0f, 2.0f);
  problem.run();
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const SquareCase& c = cases[k];
    EXPECT_NEAR(problem.at(static_cast<int32_t>(k + 1), c.depth), c.stress, 1.0e-6)
        << "(" << c.x << ", " << c.y << ") at z = " << c.depth;
  }
}

TEST(RectanglePosition, CodesAndTolerance) {
  LoadedArea square;
  square.xlen = 2.0f;
  square.ylen = 2.0f;
  const RectangleCorners corners = rectangleCorners(square);
  const std::pair<std::pair<float, float>, PositionCode> cases[] = {
      {{0, 0}, PositionCode::inside},
      {{2, 0}, PositionCode::beyondRight},
      {{0, 2}, PositionCode::beyondTop},
      {{2, 2}, PositionCode::beyondTopRight},
      {{-2, 2}, PositionCode::beyondTopLeft},
      {{0, -2}, PositionCode::beyondBottom},
      {{2, -2}, PositionCode::beyondBottomRight},
      {{-2, -2}, PositionCode::beyondBottomLeft},
      {{-2, 0}, PositionCode::beyondLeft},
      {{1.02f, 0}, PositionCode::inside},
      {{1.03f, 0}, PositionCode::beyondRight},
      {{1, 1}, PositionCode::inside},
  };
  for (const auto& [point, code] : cases) {
    EXPECT_EQ(positionCode(rectangleLengths(corners, point.first, point.second)), code)
        << point.first << ", " << point.second;
  }
  const RectangleLengths near = rectangleLengths(corners, 1.02f, 0.0f);
  EXPECT_DOUBLE_EQ(near.left, 2.019);
  EXPECT_DOUBLE_EQ(near.right, 0.019);
}

TEST(ComputeStressIncrease, TurnedRectangleMatchesItsTwinInItsOwnAxes) {
  // A 4 by 2 rectangle turned by atan(0.75) (cos 0.8, sin 0.6) about (10, 5),
  // and the same rectangle unturned at the origin; points placed alike.
  const float local[][2] = {{0, 0}, {1.5f, 0.5f}, {3, 0}, {0, 2}, {3, 3}, {-2.5f, -1.5f}};
  StressProblem turned;
  StressProblem plain;
  for (const auto& p : local) {
    const double u = p[0];
    const double v = p[1];
    turned.addPoint(static_cast<float>(10.0 + 0.8 * u - 0.6 * v),
                    static_cast<float>(5.0 + 0.6 * u + 0.8 * v));
    plain.addPoint(p[0], p[1]);
  }
  turned.addArea(1, 10.0f, 5.0f, 4.0f, 2.0f, 0.75f);
  plain.addArea(1, 0.0f, 0.0f, 4.0f, 2.0f);
  turned.run();
  plain.run();
  for (int32_t p = 1; p <= 6; ++p) {
    for (float depth : {0.0f, 0.5f, 1.0f, 3.0f, 8.0f}) {
      EXPECT_NEAR(turned.at(p, depth), plain.at(p, depth), 2.0e-3) << p << " at " << depth;
    }
  }
}

TEST(ComputeStressIncrease, NothingAboveTheLoadedLevel) {
  StressProblem problem;
  problem.addPoint(0.0f, 0.0f);
  problem.addArea(1, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 3.0f);
  problem.addArea(2, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.0f);
  problem.run();
  EXPECT_EQ(problem.at(1, 2.75f), 0.0f);
  EXPECT_NEAR(problem.at(1, 3.0f), 2.0, 1.0e-6);  // both areas at full pressure
}

TEST(ComputeStressIncrease, Circle) {
  StressProblem problem;
  problem.addPoint(0.0f, 0.0f);
  problem.addPoint(1.000005f, 0.0f);  // within 1e-5 of the rim: under the rim
  problem.addPoint(3.0f, 0.0f);
  LoadedArea& circle = problem.addArea(2, 0.0f, 0.0f, 2.0f, 99.0f, 5.0f);  // ylen, slope unused
  circle.loading = 2.0f;
  problem.run();
  EXPECT_NEAR(problem.at(1, 1.0f), 2 * 0.64644, 1.0e-6);  // 0.646447 truncated, twice
  EXPECT_NEAR(problem.at(1, 0.0f), 2.0, 1.0e-6);
  EXPECT_NEAR(problem.at(2, 0.0f), 1.0, 1.0e-6);  // half the pressure under the rim
  EXPECT_NEAR(problem.at(2, 1.0f), 2 * 0.33224, 2.0e-5);
  EXPECT_NEAR(problem.at(3, 2.0f), 2 * 0.0225, 2.0e-5);
  EXPECT_EQ(problem.at(3, 0.0f), 0.0f);
}

// A circle of no diameter has no area and adds nothing, at, beside and far
// from a point, above, at and below its loaded level, yet the progress file
// still lists it at every point.
TEST(ComputeStressIncrease, ZeroDiameterCircleAddsNothing) {
  const float points[][2] = {{0, 0}, {0.000005f, 0}, {0.5f, 0}, {0, -3}, {50, 50}};
  StressProblem circles;
  StressProblem square;
  for (StressProblem* problem : {&circles, &square}) {
    for (const auto& p : points) problem->addPoint(p[0], p[1]);
  }
  circles.addArea(2, 0.0f, 0.0f, 0.0f, 0.0f).loading = 5.0f;
  circles.addArea(2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f).loading = -5.0f;
  circles.run();
  const int32_t depthCount = 2 * circles.data->sublayerCount + 1;
  for (int32_t p = 1; p <= 5; ++p) {
    for (int32_t i = 1; i <= depthCount; ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(circles.data->pointStress[p][i]), 0u)
          << "point " << p << " depth point " << i;  // +0, not NaN nor -0
    }
  }
  EXPECT_EQ(circles.progress.contents().size(), 36u * 2 * 5);

  // Before an ordinary footing, the same circles change none of its bits.
  for (StressProblem* problem : {&circles, &square}) {
    problem->addArea(1, 0.25f, 0.0f, 2.0f, 2.0f).loading = 3.0f;
    problem->run();
  }
  for (int32_t p = 1; p <= 5; ++p) {
    for (int32_t i = 1; i <= depthCount; ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(circles.data->pointStress[p][i]),
                std::bit_cast<uint32_t>(square.data->pointStress[p][i]))
          << "point " << p << " depth point " << i;
    }
  }
}

// A deck of one clay layer, a square footing and two points, and the same
// deck with a circle of no diameter centred on the first point at the
// loaded level and one on the second point's rim, 1.0e-5 away.
std::string footingDeck(bool withCircles) {
  std::string deck =
      "A SQUARE FOOTING\n"
      "ONE CLAY LAYER, TWO POINTS\n"
      "1\n";
  deck += withCircles ? "1 1 2 3\n" : "1 1 2 1\n";
  deck +=
      "1 3.0 120.0 1 1.0\n"
      "1 2\n"
      "CLAY\n"
      "1.0 0.1\n"
      "3.0 4.0\n"
      "1 0.0 0.0 1\n"
      "2 3.0 0.0 1\n"
      "R1\n"
      "1 0.0 0.0 2.0 2.0 0.0 2.5 0.0\n";
  if (withCircles) {
    deck +=
        "C1\n"
        "2 0.0 0.0 0.0 0.0 0.0 2.5 0.0\n"
        "C2\n"
        "2 3.00001 0.0 0.0 0.0 0.0 2.5 0.0\n";
  }
  return deck + "0\n1\n";
}

TEST(ComputeStressIncrease, ZeroDiameterCircleLeavesARunsTotals) {
  const auto withCircles = testing_support::computedRun(footingDeck(true));
  const auto without = testing_support::computedRun(footingDeck(false));
  const ProblemData& a = *withCircles->data;
  const ProblemData& b = *without->data;
  ASSERT_EQ(a.control.pointCount, 2);
  ASSERT_EQ(a.control.areaCount, 3);
  for (int32_t p = 1; p <= 2; ++p) {
    EXPECT_TRUE(std::isfinite(a.totalSettlement[p])) << p;
    EXPECT_GT(a.totalSettlement[p], 0.0f) << p;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.totalSettlement[p]),
              std::bit_cast<uint32_t>(b.totalSettlement[p]))
        << p;
    for (int32_t i = 1; i <= a.sublayerCount; ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(a.averageStress[p][i]),
                std::bit_cast<uint32_t>(b.averageStress[p][i]))
          << p << " sublayer " << i;
    }
  }
  // The circles keep their progress records: three entries at two points.
  EXPECT_NE(withCircles->progress.contents().find("     COMPUTING AREA  3 AT POINT  2\r\n"),
            std::string::npos);
}

TEST(ComputeStressIncrease, PileSpreadDropsTheFirstPositiveValue) {
  StressProblem problem;
  problem.addPoint(0.0f, 0.0f);
  problem.addPoint(2.0f, 0.0f);
  int32_t m = ++problem.data->pileFoundation.pileCount;
  LoadedArea& pile = problem.data->areas[m];
  pile.shape = 3;
  pile.pileKind = 3;
  pile.xlen = 2.0f;
  pile.ylen = 3.0f;
  pile.elevation = 2.0f;
  pile.pileLength = 10.0f;
  pile.loading = 10.0f;
  problem.run();
  EXPECT_EQ(problem.at(1, 9.75f), 0.0f);
  EXPECT_EQ(problem.at(1, 10.0f), 0.0f);   // D = 0 at the footing
  EXPECT_EQ(problem.at(1, 10.25f), 0.0f);  // 0.13675, the first positive value, dropped
  EXPECT_NEAR(problem.at(1, 10.5f), 1.1428, 1.0e-5);
  for (float depth = 10.75f; depth <= 12.0f; depth += 0.25f) {
    const double d = depth - 10.0;
    const double expected = std::trunc(100000.0 / ((d + 3.0) * (d + 2.0))) * 1.0e-5 * 10.0;
    EXPECT_NEAR(problem.at(1, depth), expected, 1.0e-5) << depth;
  }
  // Off the cap, the spread reaches (2, 0) at D = 2: that first value is dropped too.
  EXPECT_EQ(problem.at(2, 11.75f), 0.0f);
  EXPECT_EQ(problem.at(2, 12.0f), 0.0f);
  EXPECT_GT(problem.at(1, 12.0f), 0.0f);
}

TEST(ComputeStressIncrease, SimpsonAveragesFromTheStartSublayer) {
  StressProblem problem;
  problem.addPoint(0.0f, 0.0f);
  problem.addPoint(0.0f, 0.0f, 3);
  problem.addArea(1, 0.0f, 0.0f, 2.0f, 2.0f);
  problem.run();
  for (int32_t p = 1; p <= 2; ++p) {
    const DepthTable& s = problem.data->pointStress[p];
    for (int32_t i = 1; i <= problem.data->sublayerCount; ++i) {
      const float average = problem.data->averageStress[p][i];
      if (p == 2 && i < 3) {
        EXPECT_EQ(average, 0.0f);
        continue;
      }
      const double expected = (4.0 * s[2 * i] + s[2 * i - 1] + s[2 * i + 1]) / 6.0;
      EXPECT_EQ(average, static_cast<float>(expected));
    }
  }
}

TEST(ComputeStressIncrease, ProgressRecordForEveryEntryAndPoint) {
  StressProblem problem;
  for (int k = 0; k < 12; ++k) problem.addPoint(0.0f, 0.0f);
  problem.addArea(1, 0.0f, 0.0f, 1.0f, 1.0f);
  problem.addArea(2, 0.0f, 0.0f, 1.0f, 1.0f);
  problem.addArea(1, 0.0f, 0.0f, 1.0f, 1.0f);
  problem.run();
  const std::string& progress = problem.progress.contents();
  EXPECT_EQ(progress.substr(0, 36), "     COMPUTING AREA  1 AT POINT  1\r\n");
  EXPECT_EQ(progress.substr(progress.size() - 36), "     COMPUTING AREA  3 AT POINT 12\r\n");
  EXPECT_EQ(progress.size(), 36u * 3 * 12);
}

TEST(ComputeStressIncrease, NoPointsNoProgress) {
  StressProblem problem;
  problem.addArea(1, 0.0f, 0.0f, 1.0f, 1.0f);
  problem.run();
  EXPECT_EQ(problem.progress.contents(), "");
}

// A column summed from each entry's increases kept apart is the column the
// stress loop sums, to the last bit, over every entry or any subset of them
// taken in deck order: what a load placed in stages relies on. Every fixture
// and example, whose rectangles, turned rectangles, circles and piles reach
// their points in every way there is.
TEST(ComputeStressIncrease, IncreasesKeptApartSumToTheSameColumns) {
  std::vector<std::filesystem::path> decks;
  for (const auto& folder :
       {std::filesystem::path(FSA_TEST_DATA) / "golden", std::filesystem::path(FSA_EXAMPLES)}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (std::filesystem::exists(entry.path() / "deck.dat")) decks.push_back(entry.path());
    }
  }
  int checked = 0;
  for (const auto& folder : decks) {
    SCOPED_TRACE(folder.filename().string());
    std::unique_ptr<MemoryRun> run;
    try {
      run = testing_support::computedRun(testing_support::deckText(folder / "deck.dat"));
    } catch (const RunEnd&) {
      continue;  // a deck the data stop has no columns
    }
    const ProblemData& data = *run->data;
    const int32_t entries = data.loadEntryCount();
    const int32_t depthCount = 2 * data.sublayerCount + 1;
    std::vector<LoadEntryPlan> plans(static_cast<std::size_t>(entries) + 1);
    for (int32_t k = 1; k <= entries; ++k) plans[k] = planLoadEntry(data.areas[k]);
    std::vector<double> increases(static_cast<std::size_t>(entries + 1) * (depthCount + 1));
    auto direct = std::make_unique<DepthTable>();
    auto kept = std::make_unique<DepthTable>();
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      const SettlementPoint& point = data.points[p];
      for (int32_t k = 1; k <= entries; ++k) {
        entryStressIncreases(plans[k], point.x, point.y, data.depthPoints, depthCount,
                             increases.data() + static_cast<std::size_t>(k) * (depthCount + 1));
      }
      // Every entry; every other one from the first; every other from the second.
      for (int32_t subset = 0; subset < 3; ++subset) {
        for (int32_t i = 1; i <= depthCount; ++i) (*direct)[i] = (*kept)[i] = 0.0f;
        for (int32_t k = 1; k <= entries; ++k) {
          if (subset > 0 && k % 2 != subset % 2) continue;
          addEntryStress(plans[k], point.x, point.y, data.depthPoints, depthCount, *direct);
          addStressIncreases(increases.data() + static_cast<std::size_t>(k) * (depthCount + 1),
                             depthCount, *kept);
        }
        for (int32_t i = 1; i <= depthCount; ++i) {
          ASSERT_EQ(std::bit_cast<uint32_t>((*kept)[i]), std::bit_cast<uint32_t>((*direct)[i]))
              << "point " << p << ", subset " << subset << ", depth point " << i;
          if (subset == 0) {
            ASSERT_EQ(std::bit_cast<uint32_t>((*kept)[i]),
                      std::bit_cast<uint32_t>(data.pointStress[p][i]));
          }
        }
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace fsa
