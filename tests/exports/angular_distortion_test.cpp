/*
 * Checks how pairs of settlement points are formed, measured and classed by their angular
 * distortion. pointsData turns short lists of coordinates and settlements into ProblemData, which
 * goes either to angularDistortionPairs, for every pair, or to nearestNeighbourPairs, for the
 * pairs a plan draws. Two tables drive most of the checks: one fixes distance, differential, beta
 * and category for a single pair, the other fixes which pairs the neighbour search picks. The
 * remaining tests pin the category bounds, names and drawing order.
 */
#include "settlement/angular_distortion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/unit_system.hpp"

namespace fsa {
namespace {

// The settlement defaults to zero so that the neighbour tests, which depend on places alone, can
// list bare coordinates.
struct PlacedPoint {
  float x;
  float y;
  float settlement = 0.0f;
};

/// Points with their total settlements, in the given unit system.
std::unique_ptr<ProblemData> pointsData(const std::vector<PlacedPoint>& points,
                                        int32_t unitSystem = kUnitSystemUS) {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = unitSystem;
  // The units are looked up from the same code that goes into control, so the two cannot disagree
  // within a test.
  data->units = unitSystemFor(unitSystem);
  for (const PlacedPoint& point : points) {
    // Counting up before use makes the positions start at 1: the first point lands in points[1],
    // and pointCount ends as the number of points. With an empty list it stays 0.
    const int32_t p = ++data->control.pointCount;
    // The point number is set equal to the position here, so these tests cannot tell one from the
    // other; the CSV tests use numbers that differ from the positions.
    data->points[p] = SettlementPoint{p, point.x, point.y, 1, 1};
    data->totalSettlement[p] = point.settlement;
  }
  return data;
}

// The smallest step up that a stored settlement can take. For 12 it is 2^-20, giving about
// 12.00000095, just enough to push a ratio over a bound that 12 reaches exactly.
float justAbove(float value) {
  return std::nextafter(value, std::numeric_limits<float>::infinity());
}

// The differential is signed, second point minus first, while beta is its size over the distance
// in the same length unit: 25 mm over 5 m is 25/5000 = 1/200. An empty beta means there is no
// ratio at all, which differs from a beta that is NaN.
struct DistortionCase {
  const char* what;
  int32_t unitSystem;
  PlacedPoint first;
  PlacedPoint second;
  double distance;
  double differential;
  std::optional<double> beta;
  DistortionCategory category;
};

// 12 in over 750 ft (9000 in) is 1/750 exactly in double: the bounds are
// reached exactly, and the next float of settlement lies above them.
const DistortionCase kDistortionCases[] = {
    {"1/750 is none", 1, {0, 0, 0}, {750, 0, 12}, 750, 12, 1.0 / 750, DistortionCategory::none},
    {"above 1/750 is machinery",
     1,
     {0, 0, 0},
     {750, 0, justAbove(12)},
     750,
     justAbove(12),
     justAbove(12) / 9000.0,
     DistortionCategory::machinery},
    {"1/500 is machinery",
     1,
     {0, 0, 0},
     {500, 0, 12},
     500,
     12,
     1.0 / 500,
     DistortionCategory::machinery},
    {"above 1/500 is beyond the safe limit",
     1,
     {0, 0, 0},
     {500, 0, justAbove(12)},
     500,
     justAbove(12),
     justAbove(12) / 6000.0,
     DistortionCategory::beyondSafeLimit},
    {"1/300 is beyond the safe limit",
     1,
     {0, 0, 0},
     {0, 300, 12},
     300,
     12,
     1.0 / 300,
     DistortionCategory::beyondSafeLimit},
    {"above 1/300 is panel cracking",
     1,
     {0, 0, 0},
     {0, 300, justAbove(12)},
     300,
     justAbove(12),
     justAbove(12) / 3600.0,
     DistortionCategory::panelCracking},
    {"1/150 is panel cracking",
     1,
     {0, 0, 0},
     {150, 0, 12},
     150,
     12,
     1.0 / 150,
     DistortionCategory::panelCracking},
    {"above 1/150 is structural",
     1,
     {0, 0, 0},
     {150, 0, justAbove(12)},
     150,
     justAbove(12),
     justAbove(12) / 1800.0,
     DistortionCategory::structural},
    {"heave of the second point: beta from |ds|",
     1,
     {0, 0, 12},
     {750, 0, 0},
     750,
     -12,
     1.0 / 750,
     DistortionCategory::none},
    {"no differential", 1, {0, 0, 3}, {10, 0, 3}, 10, 0, 0.0, DistortionCategory::none},
    {"S.I.: 1000 mm over 750 m",
     2,
     {0, 0, 0},
     {750, 0, 1000},
     750,
     1000,
     1.0 / 750,
     DistortionCategory::none},
    {"S.I.: 25 mm over 5 m is 1/200",
     2,
     {1, 2, 10},
     {4, 6, 35},
     5,
     25,
     1.0 / 200,
     DistortionCategory::panelCracking},
    {"U.S.: 0.5 in over 5 ft is 1/120",
     1,
     {-1, -2, 1},
     {-4, -6, 0.5f},
     5,
     -0.5,
     1.0 / 120,
     DistortionCategory::structural},
    {"one place: no beta",
     1,
     {7, 8, 1},
     {7, 8, 6},
     0,
     5,
     std::nullopt,
     DistortionCategory::undefined},
    {"a point at no finite place: beta 0 says nothing",
     1,
     {0, 0, 1},
     {std::numeric_limits<float>::infinity(), 0, 2},
     std::numeric_limits<double>::infinity(),
     1,
     0.0,
     DistortionCategory::undefined},
    {"a settlement that is not a number",
     1,
     {0, 0, 1},
     {3, 4, std::numeric_limits<float>::quiet_NaN()},
     5,
     std::numeric_limits<double>::quiet_NaN(),
     std::numeric_limits<double>::quiet_NaN(),
     DistortionCategory::undefined},
};

// Two points give exactly one pair, so each row of the table is one full calculation. The
// comparisons are exact, without a tolerance, because the table holds values that double
// arithmetic reaches exactly or repeats step for step.
TEST(AngularDistortion, PairsCheckedByHand) {
  for (const DistortionCase& c : kDistortionCases) {
    SCOPED_TRACE(c.what);
    const auto data = pointsData({c.first, c.second}, c.unitSystem);
    const std::vector<PointPair> pairs = angularDistortionPairs(*data);
    // Fatal on purpose: the next line indexes the first pair, which must exist.
    ASSERT_EQ(pairs.size(), 1u);
    const PointPair& pair = pairs[0];
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(pair.second, 2);
    EXPECT_EQ(pair.distance, c.distance);
    // NaN is compared as NaN.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(pair.differential, c.differential)) << pair.differential;
    // Also fatal, since the expected beta decides below whether the actual one is dereferenced.
    ASSERT_EQ(pair.beta.has_value(), c.beta.has_value());
    if (c.beta) {
      EXPECT_TRUE(same(*pair.beta, *c.beta)) << *pair.beta;
    }
    // Comparing the names rather than the enumerators makes a failure print readable words. It
    // relies on the names being distinct, which CategoryNames pins.
    EXPECT_STREQ(categoryName(pair.category), categoryName(c.category));
  }
}

// Here the steps are one double, far finer than the one float of settlement in the table above.
// The largest finite double is still structural, whereas infinity and NaN have no category, so the
// finiteness check has to come before the bounds.
TEST(AngularDistortion, CategoryAtTheEdges) {
  const std::pair<double, DistortionCategory> cases[] = {
      {0.0, DistortionCategory::none},
      {std::numeric_limits<double>::quiet_NaN(), DistortionCategory::undefined},
      {std::numeric_limits<double>::infinity(), DistortionCategory::undefined},
      {std::numeric_limits<double>::max(), DistortionCategory::structural},
      {std::nextafter(1.0 / 150, 1.0), DistortionCategory::structural},
      {std::nextafter(1.0 / 750, 0.0), DistortionCategory::none},
  };
  for (const auto& [beta, category] : cases) {
    EXPECT_EQ(distortionCategory(beta), category) << beta;
  }
}

// These spellings reach the category column of the CSV files, so changing one changes the exported
// text.
TEST(AngularDistortion, CategoryNames) {
  const std::pair<DistortionCategory, const char*> names[] = {
      {DistortionCategory::none, "none"},
      {DistortionCategory::machinery, "machinery"},
      {DistortionCategory::beyondSafeLimit, "beyond-safe-limit"},
      {DistortionCategory::panelCracking, "panel-cracking"},
      {DistortionCategory::structural, "structural"},
      {DistortionCategory::undefined, "undefined"}};
  for (const auto& [category, name] : names) EXPECT_STREQ(categoryName(category), name);
}

TEST(AngularDistortion, UndefinedRanksBelowNoneAndTheRestBySeverity) {
  const DistortionCategory ascending[] = {
      DistortionCategory::undefined,     DistortionCategory::none,
      DistortionCategory::machinery,     DistortionCategory::beyondSafeLimit,
      DistortionCategory::panelCracking, DistortionCategory::structural};
  // Starting at 1 compares each rank with the one before it; five strict steps fix the order of
  // all six categories.
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(drawingRank(ascending[i - 1]), drawingRank(ascending[i])) << i;
  }
}

// The distance decides, not the settlements: points 1 and 3 have equal settlements and still must
// not come out as none.
TEST(AngularDistortion, FourPointsAtOneSpotAreUndefinedNeverNone) {
  // 0.42 in between points that no distance separates: no β, not "no damage".
  const auto data = pointsData({{5, 5, 0}, {5, 5, 0.42f}, {5, 5, 0}, {5, 5, 0.42f}});
  const std::vector<PointPair> pairs = nearestNeighbourPairs(*data);
  // Six is 4 * 3 / 2, every pair, so the default neighbour count must reach at least three. With
  // two, ties to the lower position would leave out (3, 4) and give five.
  ASSERT_EQ(pairs.size(), 6u);
  for (const PointPair& pair : pairs) {
    EXPECT_EQ(pair.distance, 0.0);
    EXPECT_FALSE(pair.beta.has_value());
    EXPECT_EQ(pair.category, DistortionCategory::undefined) << pair.first << "-" << pair.second;
  }
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Keeps only the two positions, so a test can compare which pairs were chosen, and in what order,
// without their distortions.
Pairs positions(const std::vector<PointPair>& pairs) {
  Pairs result;
  for (const PointPair& pair : pairs) result.emplace_back(pair.first, pair.second);
  return result;
}

// The order is by first position, then by second, with the lower position first in a pair. One
// point or none gives an empty list, not an error.
TEST(AngularDistortion, EveryPairInOrder) {
  const auto four = pointsData({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(positions(angularDistortionPairs(*four)),
            (Pairs{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_TRUE(angularDistortionPairs(*pointsData({{0, 0}})).empty());
  EXPECT_TRUE(angularDistortionPairs(*pointsData({})).empty());
}

// A pair is expected if either point takes the other, and it is listed once. On the line with
// three neighbours, 2 takes 1, 3 and 4 but 5 takes 2, so (2, 5) is in the list.
struct NeighbourCase {
  const char* what;
  std::vector<PlacedPoint> points;
  int neighbours;
  Pairs expected;
};

// A distance to a point with this coordinate is NaN, which compares false with every number, so a
// plain less-than cannot rank it. The case that uses it fixes its rank as last.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A line: 1 (0,0), 2 (1,0), 3 (2,0), 4 (3,0), 5 (10,0).
// A cross: 1 (0,0) in the middle, 2 (1,0), 3 (0,1), 4 (-1,0), 5 (0,-1); each
// arm has the centre at 1, two arms at sqrt 2 and the opposite arm at 2.
const std::vector<PlacedPoint> kLine = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {10, 0}};
const std::vector<PlacedPoint> kCross = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// In the case of the point without a place, 1 takes 3 (5 away, against 6 to point 4), 2 falls back
// to 1, and 3 and 4 take each other: (1, 2), (1, 3), (3, 4).
const NeighbourCase kNeighbourCases[] = {
    // 1: 2 3 4; 2: 1 3 4; 3: 2 4 1; 4: 3 2 1; 5: 4 3 2. Nobody takes (1, 5).
    {"line, three",
     kLine,
     3,
     {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}},
    // 2 has 1 and 3 at 1, 3 has 2 and 4 at 1: the lower position wins; (1, 2) once.
    {"line, one: ties to the lower position", kLine, 1, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
    // The centre takes 2 3 4 (5 ties with them and loses); 5 takes the centre back.
    {"cross, three", kCross, 3, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 5}, {3, 4}, {4, 5}}},
    // 2: 1, then 3 before 5; 3: 1, then 2 before 4; 4: 1, 3; 5: 1, 2.
    {"cross, two", kCross, 2, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 5}, {3, 4}}},
    {"more neighbours than points: every pair",
     kLine,
     9,
     {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}},
    {"no neighbours", kLine, 0, {}},
    // 2 has no place: it is nobody's nearest, and its own nearest is the lowest position.
    {"a point without a place comes last",
     {{0, 0}, {kNaN, 0}, {5, 0}, {6, 0}},
     1,
     {{1, 2}, {1, 3}, {3, 4}}},
    {"one point", {{0, 0}}, 3, {}},
};

TEST(AngularDistortion, NearestNeighbours) {
  for (const NeighbourCase& c : kNeighbourCases) {
    SCOPED_TRACE(c.what);
    const auto data = pointsData(c.points);
    // Comparing whole lists also catches a pair that is listed twice or out of order.
    EXPECT_EQ(positions(nearestNeighbourPairs(*data, c.neighbours)), c.expected);
  }
}

TEST(AngularDistortion, NearestNeighbourPairsCarryTheirDistortion) {
  // Point 3 lies far off: about 92.2 from 4 and 96.0 from 2, so its one neighbour is 4.
  auto data = pointsData({{0, 0, 0}, {3, 4, 1.2f}, {0, 100, 0}, {6, 8, 0.6f}});
  const std::vector<PointPair> pairs = nearestNeighbourPairs(*data, 1);
  // 1 takes 2 (at 5); 2 has 1 and 4 at 5 and takes 1; 3 takes 4; 4 takes 2.
  EXPECT_EQ(positions(pairs), (Pairs{{1, 2}, {2, 4}, {3, 4}}));
  ASSERT_EQ(pairs.size(), 3u);
  // (1, 2): 1.2 in over 5 ft = 60 in is 1/50.
  EXPECT_EQ(pairs[0].distance, 5.0);
  // 1.2f is not the double 1.2. Widening the float gives the very value the calculation starts
  // from, so an exact comparison holds.
  EXPECT_EQ(pairs[0].differential, static_cast<double>(1.2f));
  // An empty optional is unequal to any number, so this line also checks that there is a beta.
  EXPECT_EQ(pairs[0].beta, static_cast<double>(1.2f) / 60.0);
  EXPECT_EQ(pairs[0].category, DistortionCategory::structural);
  // (2, 4): -0.6 in over 5 ft.
  EXPECT_EQ(pairs[1].differential, static_cast<double>(0.6f) - static_cast<double>(1.2f));
  EXPECT_EQ(pairs[1].distance, 5.0);
}

}  // namespace
}  // namespace fsa
