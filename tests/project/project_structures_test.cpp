#include "project/project_structures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/unit_system.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"

namespace fsa {
namespace {

struct PlacedPoint {
  int32_t number;
  float x;
  float y;
  float settlement;
};

std::unique_ptr<ProblemData> pointsData(const std::vector<PlacedPoint>& points) {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = kUnitSystemUS;
  data->units = unitSystemFor(kUnitSystemUS);
  for (const PlacedPoint& point : points) {
    const int32_t p = ++data->control.pointCount;
    data->points[p] = SettlementPoint{point.number, point.x, point.y, 1, 1};
    data->totalSettlement[p] = point.settlement;
  }
  return data;
}

// A building of four points in a row 20 ft apart and a tank 5 ft from its
// end: by distance alone the tank's point is the end point's nearest, and
// the pair between them (a rigid building beside a flexible tank) would
// dominate the results.
const std::vector<PlacedPoint> kSite = {{1, 0, 0, 1.0f},  {2, 20, 0, 1.2f}, {3, 40, 0, 1.3f},
                                        {4, 60, 0, 1.1f}, {9, 65, 0, 4.0f}, {7, 200, 200, 0.1f}};

std::vector<std::pair<int32_t, int32_t>> numbered(const ProblemData& data,
                                                  const std::vector<StructurePair>& pairs,
                                                  bool neighboursOnly) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const StructurePair& listed : pairs) {
    if (neighboursOnly && !listed.neighbours) continue;
    out.emplace_back(data.points[listed.pair.first].pointNo,
                     data.points[listed.pair.second].pointNo);
  }
  return out;
}

TEST(ProjectStructures, WithoutStructuresEveryPointIsInOneAndTheDeckRuleHolds) {
  const auto data = pointsData(kSite);
  for (const char* file : {"", "[project]\nname = \"x\"\n"}) {
    const ProjectInput input = parseProjectFile(file, "p.toml");
    const ProjectView view = projectView(*data, &input);
    ASSERT_EQ(view.structures.size(), 1u);
    EXPECT_FALSE(view.namesStructures());
    const std::vector<PointPair> every = angularDistortionPairs(*data);
    const std::vector<PointPair> near = nearestNeighbourPairs(*data);
    ASSERT_EQ(view.pairs.size(), every.size());
    std::size_t neighbours = 0;
    for (std::size_t k = 0; k < every.size(); ++k) {
      EXPECT_EQ(view.pairs[k].pair.first, every[k].first);
      EXPECT_EQ(view.pairs[k].pair.second, every[k].second);
      EXPECT_EQ(view.pairs[k].pair.beta, every[k].beta);
      neighbours += view.pairs[k].neighbours ? 1 : 0;
    }
    EXPECT_EQ(neighbours, near.size());
  }
}

TEST(ProjectStructures, PairsAreFormedWithinEachStructureOnly) {
  const auto data = pointsData(kSite);
  const ProjectInput input = parseProjectFile(
      "[[structure]]\nname = \"Building\"\npoints = [4, 2, 1, 3]\n"
      "[[structure]]\nname = \"Tank\"\npoints = [9]\n",
      "p.toml");
  const ProjectView view = projectView(*data, &input);
  ASSERT_EQ(view.structures.size(), 2u);
  EXPECT_EQ(view.structures[0].positions, (std::vector<int32_t>{1, 2, 3, 4}));
  // Every pair of the building; none with the tank's point (alone in its
  // structure) or with point 7 (in none).
  using P = std::pair<int32_t, int32_t>;
  EXPECT_EQ(numbered(*data, view.pairs, false),
            (std::vector<P>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  // Inside the building each point's three nearest are the other three.
  EXPECT_EQ(numbered(*data, view.pairs, true), numbered(*data, view.pairs, false));
  for (const StructurePair& listed : view.pairs) EXPECT_EQ(listed.structure, 0);
  EXPECT_EQ(view.structureOf, (std::vector<int32_t>{-1, 0, 0, 0, 0, 1, -1}));
  EXPECT_EQ(view.structureName(1), "Tank");

  // By the deck's rule alone, point 4 and the tank's point 9 are paired.
  bool acrossStructures = false;
  for (const PointPair& pair : nearestNeighbourPairs(*data)) {
    acrossStructures = acrossStructures || (pair.first == 4 && pair.second == 5);
  }
  EXPECT_TRUE(acrossStructures);
}

TEST(ProjectStructures, TheNearestRuleAppliesInsideAStructure) {
  // Five points in a row 10 ft apart: inside the structure the end point
  // takes its three nearest, not the fourth.
  const auto data = pointsData(
      {{1, 0, 0, 0}, {2, 10, 0, 0}, {3, 20, 0, 0}, {4, 30, 0, 0}, {5, 40, 0, 0}, {6, 5, 1, 0}});
  const ProjectInput input =
      parseProjectFile("[[structure]]\nname = \"Row\"\npoints = [1, 2, 3, 4, 5]\n", "p.toml");
  const ProjectView view = projectView(*data, &input);
  using P = std::pair<int32_t, int32_t>;
  EXPECT_EQ(
      numbered(*data, view.pairs, true),
      (std::vector<P>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}));
  EXPECT_EQ(numbered(*data, view.pairs, false).size(), 10u);
}

TEST(ProjectStructures, APointTheDeckDoesNotHaveIsRefusedWhereTheFileGivesIt) {
  const auto data = pointsData(kSite);
  const ProjectInput input = parseProjectFile(
      "[[structure]]\nname = \"Building\"\npoints = [1, 2]\n"
      "[[structure]]\nname = \"Tank\"\npoints = [9, 8, 99]\n",
      "p.toml");
  try {
    projectView(*data, &input);
    FAIL() << "structures formed with a point the deck does not have";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.message,
              "p.toml:6:14: point 8 is not a settlement point of the deck (structure.points)");
  }
}

struct LimitCase {
  const char* what;
  float total;       ///< the limit
  float settlement;  ///< a point's
  LimitCheck expected;
};

const LimitCase kTotalCases[] = {
    {"below", 2.0f, 1.5f, LimitCheck::pass},
    {"at the limit passes", 2.0f, 2.0f, LimitCheck::pass},
    {"just beyond", 2.0f, std::nextafter(2.0f, 3.0f), LimitCheck::fail},
    {"heave beyond it", 2.0f, -2.5f, LimitCheck::fail},
    {"not a number", 2.0f, std::numeric_limits<float>::quiet_NaN(), LimitCheck::unknown},
};

TEST(ProjectLimits, TotalSettlementPassesUpToTheLimitEitherWay) {
  for (const LimitCase& c : kTotalCases) {
    ProjectLimits limits;
    limits.total = c.total;
    EXPECT_EQ(totalCheck(limits, c.settlement), c.expected) << c.what;
  }
  EXPECT_EQ(totalCheck(ProjectLimits{}, 100.0f), LimitCheck::none);
}

TEST(ProjectLimits, PairsAreHeldToTheDifferentialAndAngularLimits) {
  // 1.5 in over 62.5 ft (750 in): β = 1/500 exactly.
  const auto data = pointsData({{1, 0, 0, 1.0f}, {2, 62.5f, 0, 2.5f}, {3, 62.5f, 0, 2.0f}});
  const PointPair pair = pointPair(*data, 1, 2);
  ProjectLimits limits;
  limits.differential = 1.0f;
  limits.angular = 500.0f;
  EXPECT_EQ(differentialCheck(limits, pair), LimitCheck::fail);
  EXPECT_EQ(angularCheck(limits, pair), LimitCheck::pass);
  EXPECT_EQ(pairCheck(limits, pair), LimitCheck::fail);
  limits.angular = 600.0f;
  EXPECT_EQ(angularCheck(limits, pair), LimitCheck::fail);
  limits.differential = 1.5f;
  limits.angular = 500.0f;
  EXPECT_EQ(pairCheck(limits, pair), LimitCheck::pass);
  // Two points at one place have no β: the angular check cannot be made.
  const PointPair together = pointPair(*data, 2, 3);
  EXPECT_EQ(angularCheck(limits, together), LimitCheck::unknown);
  EXPECT_EQ(differentialCheck(limits, together), LimitCheck::pass);
  EXPECT_EQ(pairCheck(limits, together), LimitCheck::unknown);
  EXPECT_EQ(pairCheck(ProjectLimits{}, pair), LimitCheck::none);
}

}  // namespace
}  // namespace fsa
