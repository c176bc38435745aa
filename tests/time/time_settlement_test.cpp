#include "time/time_settlement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "support/fixture_decks.hpp"
#include "support/in_memory_run.hpp"
#include "time/consolidation.hpp"
#include "time/time_file.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;

LayerTiming consolidating(float cv, Drainage top, Drainage bottom, float cAlpha = 0.0f) {
  LayerTiming layer;
  layer.cv = cv;
  layer.top = top;
  layer.bottom = bottom;
  layer.cAlpha = cAlpha;
  return layer;
}

LayerTiming drainedAbove(float cv, float cAlpha = 0.0f) {
  return consolidating(cv, Drainage::drained, Drainage::impermeable, cAlpha);
}

LayerTiming freeDraining() {
  LayerTiming layer;
  layer.freeDraining = true;
  return layer;
}

TimeInput timeInput(std::vector<LayerTiming> layers, std::vector<float> times,
                    float constructionTime = 0.0f) {
  TimeInput input;
  input.fileName = "site.toml";
  input.layers = std::move(layers);
  input.times = std::move(times);
  input.constructionTime = constructionTime;
  return input;
}

/// Clay layers of the given bottom depths (ft) on a slope curve of 1 % per
/// ksf, under a 1 ksf load 1000 ft square: the stress increase is 1 ksf to
/// within 1e-4 down to 20 ft, so every counted sublayer settles
/// 0.5 ft x 1 % x 1 ksf = 0.005 ft = 0.06 in. Points at the centre, counted
/// from the first layers given. A narrower load makes the settlement fall
/// off with depth; a load placed below the surface leaves the soil above it
/// unloaded.
std::string wideLoadDeck(const std::vector<double>& bottoms, const std::vector<int>& firstLayers,
                         double thicknessFactor = 1.0, double loadSide = 1000.0,
                         double loadDepth = 0.0) {
  std::string deck = "CLAY UNDER A VERY WIDE LOAD\nSETTLEMENT WITH TIME\n1\n" +
                     std::to_string(bottoms.size()) + " 1 " + std::to_string(firstLayers.size()) +
                     " 1\n";
  for (std::size_t i = 0; i < bottoms.size(); ++i) {
    deck += std::to_string(i + 1) + " " + std::to_string(bottoms[i]) + " 120.0 1 " +
            std::to_string(thicknessFactor) + "\n";
  }
  deck += "1 0\nCLAY, MV 1 % PER KSF\n-1.0\n";
  for (std::size_t p = 0; p < firstLayers.size(); ++p) {
    deck += std::to_string(p + 1) + " 0.0 0.0 " + std::to_string(firstLayers[p]) + "\n";
  }
  deck += "WIDE\n1 0.0 0.0 " + std::to_string(loadSide) + " " + std::to_string(loadSide) +
          " 0.0 1.0 " + std::to_string(loadDepth) + "\n0\n1\n";
  return deck;
}

double totalOf(const ProblemData& data, int32_t p) {
  return data.totalSettlement[p];
}

// Without creep, once every term of every layer's series is below double
// precision each sublayer's degree is exactly 1 and the sum is the run's
// own: the settlement with time ends on the final settlement to the last bit.
TEST(TimeSettlement, EndsOnTheFinalSettlementOfEveryExample) {
  std::vector<std::filesystem::path> decks;
  for (const auto& entry : std::filesystem::directory_iterator(FSA_EXAMPLES)) {
    if (std::filesystem::exists(entry.path() / "deck.dat")) decks.push_back(entry.path());
  }
  std::sort(decks.begin(), decks.end());
  ASSERT_GE(decks.size(), 3u);

  for (const auto& folder : decks) {
    SCOPED_TRACE(folder.filename().string());
    const auto run = computedRun(testing_support::deckText(folder / "deck.dat"));
    const ProblemData& data = *run->data;
    // Free-draining, singly and doubly drained layers in turn.
    std::vector<LayerTiming> layers;
    double thickest = 0.0;
    for (int32_t i = 1; i <= data.control.layerCount; ++i) {
      const int kind = (i - 1) % 3;
      layers.push_back(kind == 0   ? drainedAbove(1.0f)
                       : kind == 1 ? freeDraining()
                                   : consolidating(1.0f, Drainage::drained, Drainage::drained));
      thickest = std::max(thickest, static_cast<double>(data.layerBoundaryDepth[i]) -
                                        data.layerBoundaryDepth[i - 1]);
    }
    // Tv = 20 in the thickest layer (cv = 1), past the 16 at which the
    // first term drops below 1e-17; the same after a construction time.
    const auto late = static_cast<float>(20.0 * thickest * thickest);
    for (float constructionTime : {0.0f, late / 4.0f}) {
      SCOPED_TRACE(constructionTime);
      const float end = late + constructionTime / 2.0f;
      const TimeSettlement result =
          timeSettlement(data, timeInput(layers, {end / 1000.0f, end}, constructionTime));
      ASSERT_EQ(result.points.size(), static_cast<std::size_t>(data.control.pointCount));
      bool someLag = false;
      for (int32_t p = 1; p <= data.control.pointCount; ++p) {
        const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
        EXPECT_EQ(point.settlement[1], data.totalSettlement[p]) << "point " << p;
        someLag = someLag || point.settlement[0] != data.totalSettlement[p];
        if (point.t90) {
          EXPECT_LE(*point.t50, *point.t90);
          EXPECT_LT(*point.t90, end);
        }
      }
      EXPECT_TRUE(someLag) << "early on, the clay has not consolidated yet";
      for (const LayerHistory& layer : result.layers) EXPECT_EQ(layer.degree[1], 1.0f);
    }
  }
}

// One clay layer 20 ft thick (40 sublayers) under a uniform settlement. With
// both faces drained the drainage path halves, so each degree comes four
// times sooner (to the sublayer grid's accuracy: the doubly drained layer
// has half as many sublayers per drainage path); drained through the bottom
// alone it comes as through the top. The points' t50 and t90 follow the
// published time factors of the whole layer. Under a narrow load most of
// the settlement is near the top, and drains sooner through the top face.
TEST(TimeSettlement, DoubleDrainageIsFourTimesFaster) {
  auto point = [](const ProblemData& data, LayerTiming layer) {
    return timeSettlement(data, timeInput({layer}, {1.0f})).points[0];
  };
  const LayerTiming drainedBelow = consolidating(1.0f, Drainage::impermeable, Drainage::drained);
  const LayerTiming drainedBoth = consolidating(1.0f, Drainage::drained, Drainage::drained);

  const auto wide = computedRun(wideLoadDeck({20.0}, {1}));
  const PointHistory up = point(*wide->data, drainedAbove(1.0f));
  const PointHistory down = point(*wide->data, drainedBelow);
  const PointHistory both = point(*wide->data, drainedBoth);
  ASSERT_TRUE(up.t50 && up.t90 && down.t50 && down.t90 && both.t50 && both.t90);
  // Hdr = 20 ft, cv = 1 ft2/day: t = Tv x 400 days.
  EXPECT_NEAR(*up.t50, timeFactorForDegree(0.5) * 400.0, 0.005 * 78.7);   // 78.7 days
  EXPECT_NEAR(*up.t90, timeFactorForDegree(0.9) * 400.0, 0.005 * 339.2);  // 339.2 days
  EXPECT_NEAR(*down.t50 / *up.t50, 1.0, 1e-4);
  EXPECT_NEAR(*down.t90 / *up.t90, 1.0, 1e-4);
  EXPECT_NEAR(*up.t50 / *both.t50, 4.0, 0.003);  // 3.9984
  EXPECT_NEAR(*up.t90 / *both.t90, 4.0, 0.003);  // 3.9996

  const auto narrow = computedRun(wideLoadDeck({20.0}, {1}, 1.0, 10.0));
  const PointHistory narrowUp = point(*narrow->data, drainedAbove(1.0f));
  const PointHistory narrowDown = point(*narrow->data, drainedBelow);
  ASSERT_TRUE(narrowUp.t50 && narrowDown.t50);
  EXPECT_LT(*narrowUp.t50 * 2.0f, *narrowDown.t50);
}

// The published average degrees, through a whole run: at Tv x 400 days the
// 20 ft layer drained at the top has settled U of its final settlement.
TEST(TimeSettlement, FollowsTheAverageDegreeOfTheLayer) {
  const auto run = computedRun(wideLoadDeck({20.0}, {1}));
  const struct {
    double timeFactor, degree;
  } published[] = {{0.031, 0.20}, {0.126, 0.40}, {0.197, 0.50}, {0.403, 0.70}, {0.848, 0.90}};
  std::vector<float> times;
  for (const auto& pair : published) times.push_back(static_cast<float>(pair.timeFactor * 400.0));
  const TimeSettlement result = timeSettlement(*run->data, timeInput({drainedAbove(1.0f)}, times));
  for (std::size_t k = 0; k < times.size(); ++k) {
    SCOPED_TRACE(published[k].degree);
    EXPECT_NEAR(result.points[0].settlement[k] / totalOf(*run->data, 1), published[k].degree,
                0.002);
    EXPECT_NEAR(result.layers[0].degree[k], published[k].degree, 0.002);
  }
  EXPECT_EQ(result.layers[0].drainagePath, 20.0f);
  EXPECT_NEAR(result.layers[0].t95, 1.129 * 400.0, 0.5);
}

// Worked by hand: clay 1 ft thick drained at the top (Hdr = 1 ft), two
// sublayers each settling 0.06 in and each holding half of the layer, Z in
// 0..0.5 and 0.5..1, cv = 1 ft2/day, the load coming on over tc = 2 days.
// A slice's degree is 1 - sum (2/M^2) e^(-M^2 Tv) (cos M Z1 - cos M Z2) / (Z2 - Z1).
//   t = 2 days = tc: as the whole load placed 1 day ago, Tv = 1, one term
//     (the next is below 1e-9): 2/M^2 e^(-M^2) = 0.0687411 with M = pi/2,
//     upper half 1 - 0.0687411 x 0.585786 = 0.959733, lower half
//     1 - 0.0687411 x 1.414214 = 0.902785, so 0.06 x 1.862518 = 0.111751 in;
//     their mean is U(1) = 0.931259.
//   t = 1 day: half the load, placed 0.5 day ago, Tv = 0.5: U = 0.763950 for
//     the layer, so 0.5 x 0.12 x 0.763950 = 0.045837 in.
TEST(TimeSettlement, LoadingRampWorkedByHand) {
  const auto run = computedRun(wideLoadDeck({1.0}, {1}));
  const ProblemData& data = *run->data;
  ASSERT_EQ(data.sublayerCount, 2);
  for (int32_t s = 1; s <= 2; ++s) EXPECT_NEAR(data.sublayerSettlement[1][s], 0.06f, 1e-6f);
  const double s1 = data.sublayerSettlement[1][1];
  const double s2 = data.sublayerSettlement[1][2];

  const TimeSettlement ramp = timeSettlement(data, timeInput({drainedAbove(1.0f)}, {1, 2}, 2));
  EXPECT_NEAR(ramp.points[0].settlement[1], s1 * 0.959733 + s2 * 0.902785, 1e-6);
  EXPECT_NEAR(ramp.points[0].settlement[1], 0.111751, 2e-5);
  EXPECT_NEAR(ramp.points[0].settlement[0], 0.5 * (s1 + s2) * 0.763950, 1e-6);
  EXPECT_NEAR(ramp.points[0].settlement[0], 0.045837, 1e-5);
  EXPECT_NEAR(ramp.layers[0].degree[1], 0.931260, 1e-6);
  EXPECT_NEAR(ramp.layers[0].degree[0], 0.5 * 0.763950, 1e-6);

  // At t = tc, exactly the instant load's settlement at tc/2.
  const TimeSettlement instant = timeSettlement(data, timeInput({drainedAbove(1.0f)}, {1}));
  EXPECT_EQ(ramp.points[0].settlement[1], instant.points[0].settlement[0]);

  // A free-draining layer follows the load: half of it on, half settled.
  const TimeSettlement sand = timeSettlement(data, timeInput({freeDraining()}, {1, 2, 3}, 2));
  const float total = data.totalSettlement[1];
  EXPECT_EQ(sand.points[0].settlement, (std::vector<float>{total / 2, total, total}));
  EXPECT_EQ(sand.layers[0].degree, (std::vector<float>{0.5f, 1.0f, 1.0f}));
  EXPECT_NEAR(*sand.points[0].t50, 1.0f, 1e-8f);  // 50 % of the load on
  EXPECT_NEAR(*sand.points[0].t90, 1.8f, 1e-8f);
  const TimeSettlement atOnce = timeSettlement(data, timeInput({freeDraining()}, {1}));
  EXPECT_EQ(atOnce.points[0].t50, 0.0f);
  EXPECT_EQ(atOnce.points[0].t90, 0.0f);
  EXPECT_EQ(atOnce.layers[0].degree[0], 1.0f);
}

// Two clay layers 1 ft thick, each drained at its top (Hdr = 1 ft, cv = 1
// ft2/day, t95 = 1.129 days), c_alpha 1 % per cycle: each sublayer creeps
// 1 % x 0.5 ft x 12 = 0.06 in per log cycle of time past t95. Point 1 counts
// the four sublayers; points 2 and 3, counted from layer 2, begin at
// sublayer 2 x 1.0 ft = 2 and count three. At 100 t95 the clay has
// consolidated (Tv = 113): 0.24 + 4 x 0.06 x 2 = 0.72 in for point 1,
// 0.18 + 3 x 0.06 x 2 = 0.54 in for points 2 and 3. Before t95 no creep.
TEST(TimeSettlement, SecondaryCompressionStartsAtT95) {
  const auto run = computedRun(wideLoadDeck({1.0, 2.0}, {1, 2, 2}));
  const ProblemData& data = *run->data;
  const double t95 = timeFactorForDegree(0.95);
  const std::vector<float> times = {static_cast<float>(0.5 * t95), static_cast<float>(t95),
                                    static_cast<float>(100.0 * t95)};
  const TimeSettlement creep =
      timeSettlement(data, timeInput({drainedAbove(1.0f, 1.0f), drainedAbove(1.0f, 1.0f)}, times));
  const TimeSettlement none =
      timeSettlement(data, timeInput({drainedAbove(1.0f), drainedAbove(1.0f)}, times));
  EXPECT_NEAR(creep.layers[0].t95, 1.129, 1e-3);

  const double cycles = std::log10(times[2] / t95);
  const int counted[] = {4, 3, 3};
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_EQ(creep.points[p].settlement[0], none.points[p].settlement[0]);
    EXPECT_EQ(none.points[p].settlement[2], data.totalSettlement[static_cast<int32_t>(p + 1)]);
    EXPECT_NEAR(creep.points[p].settlement[2] - none.points[p].settlement[2],
                counted[p] * 0.06 * cycles, 2e-6);
    // t50 and t90 are of the primary settlement alone.
    EXPECT_EQ(creep.points[p].t50, none.points[p].t50);
    EXPECT_EQ(creep.points[p].t90, none.points[p].t90);
  }
  EXPECT_NEAR(creep.points[0].settlement[2], 0.72, 1e-4);
  EXPECT_NEAR(creep.points[1].settlement[2], 0.54, 1e-4);

  // The load placed at 1 ft depth leaves sublayer 1 unloaded: it neither
  // settles nor creeps (sublayer 2, half loaded on average, creeps in full).
  const auto deeper = computedRun(wideLoadDeck({1.0, 2.0}, {1}, 1.0, 1000.0, 1.0));
  ASSERT_EQ(deeper->data->sublayerSettlement[1][1], 0.0f);
  ASSERT_GT(deeper->data->sublayerSettlement[1][2], 0.0f);
  const TimeSettlement unloaded = timeSettlement(
      *deeper->data, timeInput({drainedAbove(1.0f, 1.0f), drainedAbove(1.0f, 1.0f)}, times));
  EXPECT_NEAR(unloaded.points[0].settlement[2] - deeper->data->totalSettlement[1],
              3 * 0.06 * cycles, 2e-6);
}

// Points 2 and 3 count only layer 2; made slower, it gives them the largest
// t90, and of two equal ones the first is named.
TEST(TimeSettlement, LargestT90PointIsTheFirstOfTheSlowest) {
  const auto run = computedRun(wideLoadDeck({1.0, 2.0}, {1, 2, 2}));
  const TimeSettlement result =
      timeSettlement(*run->data, timeInput({drainedAbove(1.0f), drainedAbove(0.25f)}, {1.0f}));
  ASSERT_TRUE(result.points[0].t90 && result.points[1].t90);
  EXPECT_LT(*result.points[0].t90, *result.points[1].t90);
  EXPECT_EQ(result.points[1].t90, result.points[2].t90);
  EXPECT_EQ(result.largestT90Point, 2);

  // With no settlement there is nothing to reach half of.
  const auto idle = computedRun(wideLoadDeck({1.0, 2.0}, {1, 2, 2}, 0.0));
  const TimeSettlement still =
      timeSettlement(*idle->data, timeInput({drainedAbove(1.0f), drainedAbove(0.25f)}, {1.0f}));
  for (const PointHistory& point : still.points) {
    EXPECT_FALSE(point.t50);
    EXPECT_FALSE(point.t90);
  }
  EXPECT_EQ(still.largestT90Point, 0);
}

// Warehouse example: sand fill, clay 6 ft singly drained at cv 0.5 ft2/day
// (t99 = 1.781 x 36 / 0.5 = 128.232 days), clay 8 ft doubly drained at cv 2
// (Hdr 4, t99 = 1.781 x 16 / 2 = 14.248 days), clay 6 ft at cv 1 (64.116
// days): the default times run from 0.142 to 1282.32 days.
TEST(TimeSettlement, DefaultTimesSpanTheLayersTimes) {
  const auto run = computedRun(
      testing_support::deckText(std::filesystem::path(FSA_EXAMPLES) / "warehouse-us/deck.dat"));
  const TimeInput input =
      timeInput({freeDraining(), drainedAbove(0.5f),
                 consolidating(2.0f, Drainage::drained, Drainage::drained), drainedAbove(1.0f)},
                {});
  const std::vector<float> times = defaultTimes(*run->data, input);
  ASSERT_EQ(times.size(), 40u);
  EXPECT_NEAR(times.front(), 0.14248, 1e-6);
  EXPECT_NEAR(times.back(), 1282.32, 1e-3);
  // Evenly spaced on a log scale: each a factor 9000^(1/39) on the last.
  const double ratio = std::pow(1282.32 / 0.14248, 1.0 / 39.0);
  for (std::size_t k = 1; k < times.size(); ++k) {
    EXPECT_NEAR(times[k] / times[k - 1], ratio, 1e-6) << k;
  }
  EXPECT_EQ(timeSettlement(*run->data, input).times, times);
}

// A layer whose bottom is not below its top holds no water to drain: it is
// taken as consolidated from the start and sets no time scale.
TEST(TimeSettlement, LayerWithoutThicknessHasConsolidated) {
  const auto run = computedRun(wideLoadDeck({1.0, 1.0, 2.0}, {1}));
  const TimeInput input =
      timeInput({drainedAbove(1.0f), drainedAbove(0.001f), drainedAbove(4.0f)}, {}, 0.1f);
  const TimeSettlement result = timeSettlement(*run->data, input);
  // t99 of layers 1 and 3: 1.781 days and 1.781 / 4 days; the last time
  // comes that long after the load is on.
  EXPECT_NEAR(result.times.front(), 0.01 * 1.781 / 4.0, 1e-8);
  EXPECT_NEAR(result.times.back(), 0.1 + 10.0 * 1.781, 1e-5);
  const LayerHistory& flat = result.layers[1];
  EXPECT_EQ(flat.drainagePath, 0.0f);
  EXPECT_EQ(flat.t95, 0.0f);
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    // Like a free-draining layer, it follows the load as it comes on.
    EXPECT_FLOAT_EQ(flat.degree[k], std::min(1.0f, result.times[k] / 0.1f)) << result.times[k];
  }
}

/// A square load `side` ft wide of `pressure` ksf centred at (x, 0).
struct Square {
  double x = 0.0;
  double side = 1000.0;
  double pressure = 1.0;
};

/// One clay layer `bottom` ft thick on `curve` (its count line, title and
/// values), points at the given x on the y axis, and the loads in order.
std::string squaresDeck(double bottom, const std::string& curve, const std::vector<double>& xs,
                        const std::vector<Square>& loads) {
  std::string deck = "CLAY UNDER SQUARE LOADS\nSETTLEMENT WITH TIME\n1\n1 1 " +
                     std::to_string(xs.size()) + " " + std::to_string(loads.size()) + "\n1 " +
                     std::to_string(bottom) + " 120.0 1 1.0\n" + curve;
  for (std::size_t p = 0; p < xs.size(); ++p) {
    deck += std::to_string(p + 1) + " " + std::to_string(xs[p]) + " 0.0 1\n";
  }
  for (std::size_t k = 0; k < loads.size(); ++k) {
    deck += "LOAD" + std::to_string(k + 1) + "\n1 " + std::to_string(loads[k].x) + " 0.0 " +
            std::to_string(loads[k].side) + " " + std::to_string(loads[k].side) + " 0.0 " +
            std::to_string(loads[k].pressure) + " 0.0\n";
  }
  return deck + "0\n1\n";
}

const std::string kLinearClay = "1 0\nCLAY, MV 1 % PER KSF\n-1.0\n";

LoadTiming areaTiming(int32_t k, float start, std::optional<float> duration = std::nullopt,
                      std::optional<float> removed = std::nullopt) {
  LoadTiming load;
  load.number = k;
  load.start = start;
  load.duration = duration;
  load.removed = removed;
  return load;
}

// A layer of one to four sublayers, drained at one face or both, under a
// uniform settlement: every sublayer holds its share of the layer, so the
// point reaches 50 % and 90 % at the time factors of the whole layer
// however thin it is (Tv50 = 0.19673 and Tv90 = 0.84809, the closed form
// U = 1 - sum 2/M^2 exp(-M^2 Tv) of Terzaghi 1943, Theoretical Soil
// Mechanics, solved to five figures), and its settlement follows the
// layer's average degree at every time.
TEST(TimeSettlement, ThinLayersConsolidateAsTheWholeLayer) {
  const std::vector<float> times = {0.001f, 0.01f, 0.03f, 0.1f, 0.2f, 0.5f, 1.0f, 3.0f, 10.0f};
  for (int n = 1; n <= 4; ++n) {
    const auto run = computedRun(wideLoadDeck({0.5 * n}, {1}));
    const ProblemData& data = *run->data;
    ASSERT_EQ(data.sublayerCount, n);
    for (int32_t s = 2; s <= n; ++s) {
      ASSERT_EQ(data.sublayerSettlement[1][s], data.sublayerSettlement[1][1]);  // uniform strain
    }
    for (const bool both : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (both ? " sublayers, both faces" : " sublayers, top"));
      const LayerTiming layer =
          both ? consolidating(1.0f, Drainage::drained, Drainage::drained) : drainedAbove(1.0f);
      const TimeSettlement result = timeSettlement(data, timeInput({layer}, times));
      const double path = both ? 0.25 * n : 0.5 * n;
      const PointHistory& point = result.points[0];
      ASSERT_TRUE(point.t50 && point.t90);
      EXPECT_NEAR(*point.t50 / (0.19673 * path * path), 1.0, 1e-3);
      EXPECT_NEAR(*point.t90 / (0.84809 * path * path), 1.0, 1e-3);
      for (std::size_t k = 0; k < times.size(); ++k) {
        const double ratio = point.settlement[k] / totalOf(data, 1);
        EXPECT_NEAR(ratio, result.layers[0].degree[k], 1e-6 * ratio) << times[k];
      }
    }
  }
}

// However the loads are staged, once every layer has consolidated the
// primary settlement is the run's own to the last bit: the last stage's
// column is summed over every entry in deck order, as the run sums it.
TEST(TimeSettlement, StagedLoadsEndOnTheReportTotal) {
  const auto run = computedRun(testing_support::deckText(FSA_EXAMPLES "/warehouse-us/deck.dat"));
  const ProblemData& data = *run->data;
  ASSERT_EQ(data.control.areaCount, 5);
  const std::vector<LayerTiming> layers = {freeDraining(), drainedAbove(1.0f), drainedAbove(1.0f),
                                           freeDraining()};
  const std::vector<std::vector<LoadTiming>> stagings = {
      {areaTiming(2, 30.0f), areaTiming(3, 30.0f, 5.0f)},
      {areaTiming(5, 0.0f, 200.0f), areaTiming(1, 400.0f), areaTiming(4, 10.0f, 0.0f)},
      {areaTiming(1, 50.0f, 10.0f), areaTiming(2, 40.0f, 10.0f), areaTiming(3, 30.0f, 10.0f),
       areaTiming(4, 20.0f, 10.0f), areaTiming(5, 10.0f, 10.0f)},
  };
  for (std::size_t k = 0; k < stagings.size(); ++k) {
    SCOPED_TRACE(k);
    TimeInput input = timeInput(layers, {10.0f, 60.0f, 5000.0f}, 20.0f);
    input.loads = stagings[k];
    const TimeSettlement result = timeSettlement(data, input);
    bool someLag = false;
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
      EXPECT_EQ(point.primary[2], data.totalSettlement[p]) << "point " << p;
      EXPECT_EQ(point.finalPrimary, data.totalSettlement[p]);
      someLag = someLag || point.primary[1] != data.totalSettlement[p];
    }
    EXPECT_TRUE(someLag);
  }
}

// The end of construction is the end of the last ramp, a surcharge's
// included; the settlement there is the one the listed times give at that
// time, its secondary part too (a quick clay creeps before the last load is
// on). Loads placed at once have no end of construction.
TEST(TimeSettlement, EndOfConstructionAsAtAListedTime) {
  const auto run = computedRun(testing_support::deckText(FSA_EXAMPLES "/warehouse-us/deck.dat"));
  const ProblemData& data = *run->data;
  const std::vector<LayerTiming> layers = {freeDraining(), drainedAbove(1.0f, 1.0f),
                                           drainedAbove(100.0f, 1.0f), freeDraining()};
  struct Case {
    float constructionTime;
    std::vector<LoadTiming> loads;
    float end;
  };
  const Case cases[] = {
      {20.0f, {}, 20.0f},
      {20.0f, {areaTiming(2, 30.0f, 5.0f, 100.0f), areaTiming(5, 0.0f, 40.0f)}, 40.0f},
      {20.0f, {areaTiming(2, 30.0f, 15.0f, 100.0f)}, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    TimeInput input = timeInput(layers, {10.0f, c.end, 60.0f, 5000.0f}, c.constructionTime);
    input.loads = c.loads;
    const TimeSettlement result = timeSettlement(data, input);
    EXPECT_EQ(result.constructionEnd, c.end);
    bool creeps = false;
    for (const PointHistory& point : result.points) {
      EXPECT_EQ(point.atConstructionEnd, point.settlement[1]);
      EXPECT_EQ(point.secondaryAtConstructionEnd, point.secondary[1]);
      creeps = creeps || point.secondaryAtConstructionEnd > 0.0f;
    }
    EXPECT_TRUE(creeps);
  }
  const TimeSettlement instant = timeSettlement(data, timeInput(layers, {10.0f, 60.0f}));
  EXPECT_EQ(instant.constructionEnd, 0.0f);
  for (const PointHistory& point : instant.points) EXPECT_EQ(point.atConstructionEnd, 0.0f);
}

// Two loads on one clay 2 ft thick drained at the top (Hdr = 2 ft, cv = 1
// ft2/day): the fill at 0, the same again placed at once at t1. On a linear
// curve each adds the same settlement S, and the point settles S (U(Tv) +
// U(Tv - Tv1)). Terzaghi's table of U against Tv (Terzaghi 1943, Theoretical
// Soil Mechanics): U = 60 % at Tv 0.286, 20 % at 0.0314, so
// at Tv 0.286 with Tv1 = 0.2546 the point has settled 0.8 S, and 1.3 S once
// the first has reached 90 % (Tv 0.848) and the second 50 % (0.197).
TEST(TimeSettlement, TwoIncrementsWorkedByHand) {
  const auto run = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, {{}, {}}));
  const ProblemData& data = *run->data;
  const double unit = data.totalSettlement[1] / 2.0;  // S
  const double h2 = 4.0;                              // Hdr^2 / cv, days
  TimeInput input = timeInput({drainedAbove(1.0f)},
                              {static_cast<float>(0.286 * h2), static_cast<float>(0.848 * h2)});
  input.loads = {areaTiming(2, static_cast<float>(0.2546 * h2), 0.0f)};
  const TimeSettlement result = timeSettlement(data, input);
  EXPECT_NEAR(result.points[0].primary[0] / unit, 0.8, 2e-3);
  const double secondStart = (0.848 - 0.2546) * h2;
  EXPECT_NEAR(secondStart / h2, 0.5934, 1e-4);
  // U(0.5934) by the series' first term: 1 - (8/pi^2) e^(-pi^2/4 x 0.5934) = 0.81125.
  EXPECT_NEAR(result.points[0].primary[1] / unit, 0.9 + 0.81125, 2e-3);
  EXPECT_EQ(result.stages.size(), 2u);
  EXPECT_EQ(result.stages[1].entries, (std::vector<int32_t>{2}));
}

// A surcharge as heavy as the fill, both placed at once at 0 on one clay
// (Hdr = 2 ft, cv = 1): the settlement under both, 2 S U(Tv), reaches the
// fill's own final S when U = 50 %, at Tv = 0.19673 (Terzaghi 1943), t =
// 0.787 days. Taken
// off then or later, no sublayer rebounds: each keeps what it reached, and
// the point ends where it was at the removal. The permanent final is the
// run's total of the deck without the surcharge, to the last bit.
TEST(TimeSettlement, SurchargeComesOffWhenThePermanentFinalIsReached) {
  const std::vector<Square> both = {{}, {}};
  const auto run = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, both));
  const auto fillOnly = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, {{}}));
  const ProblemData& data = *run->data;
  const float permanent = fillOnly->data->totalSettlement[1];
  ASSERT_NEAR(data.totalSettlement[1], 2.0 * permanent, 1e-6);

  for (const float removal : {0.4f, 2.0f}) {
    SCOPED_TRACE(removal);
    TimeInput input = timeInput({drainedAbove(1.0f)}, {0.2f, removal, 3.0f, 1000.0f});
    input.loads = {areaTiming(2, 0.0f, std::nullopt, removal)};
    const TimeSettlement result = timeSettlement(data, input);
    const PointHistory& point = result.points[0];
    EXPECT_EQ(result.removal, removal);
    EXPECT_EQ(point.finalPrimary, permanent);
    EXPECT_TRUE(point.surchargeCounts);
    ASSERT_TRUE(point.removalReady);
    EXPECT_NEAR(*point.removalReady / (0.19673 * 4.0), 1.0, 1e-3);
    EXPECT_EQ(result.removalReadyPoint, 1);
    EXPECT_EQ(point.primary[1], point.atRemoval);
    for (std::size_t k = 1; k < point.primary.size(); ++k) {
      EXPECT_GE(point.primary[k], point.primary[k - 1]) << "no rebound";
    }
    EXPECT_NEAR(point.primary[3], point.atRemoval + point.residualAfterRemoval, 1e-6);
    if (removal > *point.removalReady) {
      // Every sublayer had passed its permanent final: nothing more to come.
      EXPECT_NEAR(point.residualAfterRemoval, 0.0f, 1e-7);
    } else {
      // Taken off early, the deeper sublayers still settle toward S.
      EXPECT_GT(point.residualAfterRemoval, 0.0f);
      EXPECT_GT(point.primary[3], point.atRemoval);
    }
  }
}

// Two increments by hand: the fill at 0, an equal surcharge placed at once
// at t1, on the same clay (Hdr^2/cv = 4 days). The settlement under both,
// S (U(Tv) + U(Tv - Tv1)), reaches the fill's final S when the two degrees
// add to one: by Terzaghi's table (Terzaghi 1943, Theoretical Soil
// Mechanics) U = 70 % at Tv 0.403 and 30 % at 0.0707,
// so with Tv1 = 0.3323 the surcharge could come off at Tv 0.403, 1.612 days.
TEST(TimeSettlement, SurchargePlacedLaterWorkedByHand) {
  const auto run = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, {{}, {}}));
  TimeInput input = timeInput({drainedAbove(1.0f)}, {1.0f, 100.0f});
  input.loads = {areaTiming(2, static_cast<float>(0.3323 * 4.0), 0.0f, 50.0f)};
  const TimeSettlement result = timeSettlement(*run->data, input);
  ASSERT_TRUE(result.points[0].removalReady);
  EXPECT_NEAR(*result.points[0].removalReady, 0.403 * 4.0, 2e-3 * 0.403 * 4.0);
  ASSERT_EQ(result.stages.size(), 2u);
  EXPECT_TRUE(result.stages[1].temporary);
  EXPECT_FALSE(result.stages[0].temporary);
}

// Swelling soil does not creep downward, and a point that the load hardly
// reaches does not take the full creep of the clay below it: a 10 ft square
// on 20 ft of clay, c_alpha 1 %, points at the centre and 60 ft away.
TEST(TimeSettlement, CreepOnlyWhereTheLoadCompresses) {
  const std::vector<float> times = {1.0e4f, 1.0e6f};
  const TimeInput input = timeInput({drainedAbove(1.0f, 1.0f)}, times);
  const double cycles = std::log10(1.0e6 / (timeFactorForDegree(0.95) * 400.0));

  const auto heave = computedRun(squaresDeck(20.0, kLinearClay, {0.0}, {{0.0, 10.0, -1.0}}));
  const TimeSettlement swelling = timeSettlement(*heave->data, input);
  ASSERT_LT(heave->data->totalSettlement[1], 0.0f);
  EXPECT_EQ(swelling.points[0].secondary, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(swelling.points[0].settlement[1], heave->data->totalSettlement[1]);
  EXPECT_FALSE(swelling.layers[0].creepStart);

  const auto load = computedRun(squaresDeck(20.0, kLinearClay, {0.0, 60.0}, {{0.0, 10.0, 1.0}}));
  const ProblemData& data = *load->data;
  ASSERT_GT(data.totalSettlement[2], 0.0f);  // a trace of primary settlement far away
  const TimeSettlement creep = timeSettlement(data, input);
  EXPECT_EQ(creep.points[1].secondary, (std::vector<float>{0.0f, 0.0f}));
  // Under the centre the stress increase stays above 1 % of the
  // overburden down the whole 20 ft: all 40 sublayers creep.
  for (int32_t s = 1; s <= 40; ++s) {
    ASSERT_GE(data.averageStress[1][s], 0.01f * data.sublayers[s].overburdenPressure) << s;
  }
  EXPECT_NEAR(creep.points[0].secondary[1], 40 * 0.01 * 0.5 * 12.0 * cycles, 1e-4);
  ASSERT_TRUE(creep.layers[0].creepStart);
  EXPECT_NEAR(*creep.layers[0].creepStart, timeFactorForDegree(0.95) * 400.0, 1e-2);

  // A higher threshold leaves the deep sublayers, where the stress has
  // spread, without creep.
  TimeInput strict = input;
  strict.minStressRatio = 0.5f;
  int32_t creeping = 0;
  for (int32_t s = 1; s <= 40; ++s) {
    creeping += data.averageStress[1][s] >= 0.5f * data.sublayers[s].overburdenPressure ? 1 : 0;
  }
  ASSERT_GT(creeping, 0);
  ASSERT_LT(creeping, 40);
  EXPECT_NEAR(timeSettlement(data, strict).points[0].secondary[1],
              creeping * 0.01 * 0.5 * 12.0 * cycles, 1e-4);
}

// Cα/Cc (Mesri and Godlewski 1977, J. Geotech. Eng. Div. ASCE 103(5)),
// worked by hand: the creep per log cycle of time is the ratio times the curve's
// strain per log cycle of pressure at the final pressure, on the segment
// that holds it, in the sublayer's own strain (over 1 - F0), as its
// settlement is. A two-segment curve, 1 % then 10 % per cycle, under a
// light load and a heavy one; and a negative (mv) slope, |mv| p ln 10.
TEST(TimeSettlement, CreepFromTheCurveAtTheFinalPressure) {
  const std::string curve = "1 3\nCLAY, TWO SEGMENTS\n0.0 0.01\n2.0 1.0\n12.0 10.0\n";
  const std::vector<float> times = {1.0e4f};
  const double cycles = std::log10(1.0e4 / (timeFactorForDegree(0.95) * 1.0));
  LayerTiming layer = drainedAbove(1.0f);
  layer.cAlphaOverCc = 0.04f;
  const struct {
    double pressure;
    double perCycle;  // strain per log10 cycle of pressure on the segment holding p_f
  } cases[] = {{0.3, 0.01}, {3.0, 0.10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressure);
    const auto run = computedRun(squaresDeck(1.0, curve, {0.0}, {{0.0, 1000.0, c.pressure}}));
    const ProblemData& data = *run->data;
    double expected = 0.0;
    for (int32_t s = 1; s <= 2; ++s) {
      const double pf = data.sublayers[s].overburdenPressure + data.averageStress[1][s];
      ASSERT_TRUE(c.perCycle == 0.01 ? pf > 0.01 && pf < 1.0 : pf > 1.0 && pf < 10.0) << pf;
      expected += 0.04 * c.perCycle / (1.0 - data.sublayers[s].initialStrain) * 0.5 * 12.0 * cycles;
    }
    const TimeSettlement result = timeSettlement(data, timeInput({layer}, times));
    EXPECT_NEAR(result.points[0].secondary[0], expected, 1e-6);
  }

  const auto linear = computedRun(squaresDeck(1.0, kLinearClay, {0.0}, {{}}));
  const ProblemData& data = *linear->data;
  double expected = 0.0;
  for (int32_t s = 1; s <= 2; ++s) {
    const double pf = static_cast<float>(data.sublayers[s].overburdenPressure +
                                         static_cast<double>(data.averageStress[1][s]));
    expected += 0.04 * 0.01 * pf * std::log(10.0) * 0.5 * 12.0 * cycles;
  }
  EXPECT_NEAR(timeSettlement(data, timeInput({layer}, times)).points[0].secondary[0], expected,
              1e-6);
}

// The headline names the point that settles most and, of the points that
// settle at least a quarter of that, the slowest; the bridge's abutment,
// not a point at the edge that settles a few millimetres more slowly.
TEST(TimeSettlement, HeadlineIsThePointThatSettlesMost) {
  const auto run = computedRun(testing_support::deckText(FSA_EXAMPLES "/bridge-pier-si/deck.dat"));
  const ProblemData& data = *run->data;
  const TimeSettlement result =
      timeSettlement(data, readTimeFile(FSA_EXAMPLES "/bridge-pier-si/time.toml"));
  ASSERT_GT(result.largestPoint, 0);
  float largest = 0.0f;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    largest = std::max(largest, data.totalSettlement[p]);
  }
  EXPECT_EQ(data.totalSettlement[result.largestPoint], largest);
  ASSERT_GT(result.slowestPoint, 0);
  EXPECT_GE(data.totalSettlement[result.slowestPoint], largest / 4.0f);
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
    if (point.t90 && data.totalSettlement[p] >= largest / 4.0f) {
      EXPECT_LE(*point.t90, *result.points[static_cast<std::size_t>(result.slowestPoint - 1)].t90);
    }
  }
  // The slowest of all is a point the headline passes over.
  EXPECT_LT(data.totalSettlement[result.largestT90Point], largest / 4.0f);
}

TEST(TimeSettlement, RefusesLoadsTheDeckDoesNotHave) {
  const auto run = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, {{}, {}}));
  const auto refusalOf = [&](std::vector<LoadTiming> loads, float construction = 0.0f) {
    TimeInput input = timeInput({drainedAbove(1.0f)}, {1.0f}, construction);
    for (LoadTiming& load : loads) {
      load.header = {4, 1};
      load.removedAt = {6, 11};
    }
    input.loads = std::move(loads);
    try {
      timeSettlement(*run->data, input);
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      return end.message;
    }
    return std::string();
  };
  LoadTiming pile = areaTiming(1, 0.0f);
  pile.table = LoadTable::pile;
  EXPECT_EQ(refusalOf({areaTiming(3, 0.0f)}),
            "site.toml:4:1: the deck has 2 loaded areas, so there is no area 3 to time (area.3)");
  EXPECT_EQ(refusalOf({pile}),
            "site.toml:4:1: the deck has 0 pile entries, so there is no pile entry 1 to time "
            "(pile.1)");
  EXPECT_EQ(refusalOf({areaTiming(2, 0.0f, 0.0f, 50.0f)}, 60.0f),
            "site.toml:6:11: the surcharge comes off at 50, before the permanent area 1 is fully "
            "on (its ramp ends at 60) (area.2.removed)");
  EXPECT_EQ(refusalOf({areaTiming(2, 0.0f, 0.0f, 50.0f)}, 40.0f), "");
}

/// Drains of 0.2 ft on a 5 ft triangular grid to `bottom`, over the region
/// -1..1 x -1..1 (the first point of a wide-load deck at the origin).
DrainInstallation drainsToDepth(float bottom) {
  DrainInstallation drains;
  drains.name = "pvd";
  drains.spacing = 5.0f;
  drains.diameter = 0.2;
  drains.bottom = bottom;
  drains.region = std::array<float, 4>{-1.0f, 1.0f, -1.0f, 1.0f};
  return drains;
}

// Worked by hand: the 20 ft clay drained at the top, cv = 0.1 and ch = 1
// ft2/day, every sublayer settling 0.06 in, drains to its base: de = 5.25
// ft, n = 26.25, Barron's mu = n^2/(n^2-1)(ln n - 3/4) + (1 - 1/4n^2)/(n^2-1)
// = 2.522778. Each sublayer takes 1 - (1 - Uv,slice)(1 - Uh) with the same
// Uh, and the slices average to the layer's U, so the point settles
// 1 - (1 - U(Tv))(1 - Uh) of its final:
//   t = 10 days: Th = 10/27.5625 = 0.362812, Uh = 1 - e^(-8 Th/mu) = 0.683526,
//     Tv = 0.0025, U = 2 sqrt(Tv/pi) = 0.056419: 0.701381;
//   t = 30 days: Uh = 0.968303, U(0.0075) = 0.097721: 0.971401.
// A second point outside the drains settles as without them, to the bit.
TEST(TimeSettlement, VerticalDrainsWorkedByHand) {
  const auto run = computedRun(wideLoadDeck({20.0}, {1, 1}));
  ProblemData& data = *run->data;
  data.points[2].x = 100.0f;  // still under the load, outside the drains
  LayerTiming clay = drainedAbove(0.1f);
  clay.ch = 1.0f;
  TimeInput input = timeInput({clay}, {10.0f, 30.0f});
  const TimeSettlement without = timeSettlement(data, input);
  input.drains.push_back(drainsToDepth(20.0f));
  const TimeSettlement with = timeSettlement(data, input);

  ASSERT_EQ(with.drains.size(), 1u);
  EXPECT_EQ(with.drains[0].points, 1);
  EXPECT_NEAR(with.drains[0].unitCell, 5.25, 1e-12);
  EXPECT_NEAR(with.drains[0].drainFactor, 2.522778, 5e-7);
  EXPECT_EQ(with.points[0].drains, 1);
  EXPECT_EQ(with.points[1].drains, 0);
  const double total = totalOf(data, 1);
  EXPECT_NEAR(with.points[0].settlement[0] / total, 0.701381, 5e-6);
  EXPECT_NEAR(with.points[0].settlement[1] / total, 0.971401, 5e-6);
  EXPECT_EQ(with.points[1].settlement, without.points[1].settlement);
  EXPECT_EQ(with.points[1].t90, without.points[1].t90);
  // t90 falls from a year and more to a few weeks: 1 - 0.9 = (1 - U)(1 - Uh).
  ASSERT_TRUE(with.points[0].t90 && without.points[0].t90);
  EXPECT_GT(*without.points[0].t90, 1000.0f);
  EXPECT_GT(*with.points[0].t90, 10.0f);
  EXPECT_LT(*with.points[0].t90, 30.0f);
  // The default times start early enough to show the drained consolidation.
  input.times.clear();
  EXPECT_LT(defaultTimes(data, input).front(), 0.01f * *with.points[0].t90 * 10.0f);
}

// Drains stopping at mid-depth leave the lower half to vertical flow alone;
// well resistance slows the sublayers far from the drained end; and drains
// whose tips reach a sand drain at both ends, halving the drained length.
TEST(TimeSettlement, DrainTipsAndWellResistance) {
  const auto run = computedRun(wideLoadDeck({20.0, 30.0}, {1}));
  const ProblemData& data = *run->data;
  LayerTiming clay = drainedAbove(0.1f);
  clay.ch = 1.0f;
  clay.kh = 0.01f;
  auto at = [&](std::optional<DrainInstallation> drains, LayerTiming second) {
    TimeInput input = timeInput({clay, second}, {20.0f});
    if (drains) input.drains.push_back(*drains);
    return timeSettlement(data, input);
  };
  const TimeSettlement none = at(std::nullopt, freeDraining());
  const TimeSettlement full = at(drainsToDepth(20.0f), freeDraining());
  const TimeSettlement half = at(drainsToDepth(10.0f), freeDraining());
  DrainInstallation resisting = drainsToDepth(20.0f);
  resisting.discharge = 10.0f;  // ft3/day: a clogged drain
  const TimeSettlement slowed = at(resisting, freeDraining());
  const float s0 = none.points[0].settlement[0];
  const float sFull = full.points[0].settlement[0];
  const float sHalf = half.points[0].settlement[0];
  const float sSlowed = slowed.points[0].settlement[0];
  EXPECT_LT(s0, sHalf);
  EXPECT_LT(sHalf, sFull);
  EXPECT_LT(sSlowed, sFull);
  EXPECT_GT(sSlowed, s0);
  // The tips in the sand: both ends drain.
  EXPECT_TRUE(full.drains[0].bothEndsDrain);
  EXPECT_FALSE(half.drains[0].bothEndsDrain);
}

TEST(TimeSettlement, RefusesDrainsTheDeckCannotTake) {
  const auto run = computedRun(squaresDeck(2.0, kLinearClay, {0.0}, {{}, {}}));
  // The first installation's table on line 8, a second one's on line 20.
  const auto refusalOf = [&](DrainInstallation drains, bool twice) {
    TimeInput input = timeInput({drainedAbove(1.0f)}, {1.0f});
    input.layers[0].header = {3, 1};
    drains.header = {8, 1};
    drains.areasAt = {14, 9};
    input.drains = {drains};
    if (twice) {
      input.drains.push_back(drains);
      input.drains[1].header = {20, 1};
      input.drains[1].name = "b";
    }
    try {
      timeSettlement(*run->data, input);
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      return end.message;
    }
    return std::string();
  };
  DrainInstallation onArea3 = drainsToDepth(2.0f);
  onArea3.region.reset();
  onArea3.areas = {3};
  EXPECT_EQ(refusalOf(onArea3, false),
            "site.toml:14:9: the deck has 2 loaded areas, so there is no area 3 for the drains to "
            "lie under (drains.pvd.areas)");
  EXPECT_EQ(refusalOf(drainsToDepth(2.0f), true),
            "site.toml:20:1: point 1 lies under the drains of both [drains.pvd] and [drains.b]; a "
            "point takes one installation's drains (drains.b)");
  DrainInstallation resisting = drainsToDepth(2.0f);
  resisting.discharge = 100.0f;
  EXPECT_EQ(refusalOf(resisting, false),
            "site.toml:3:1: the drains of [drains.pvd] give a discharge capacity, and their well "
            "resistance needs the horizontal permeability of layer 1 (layer.1.kh)");
}

struct Refusal {
  const char* what;
  std::vector<LayerTiming> layers;
  std::vector<float> times;
  const char* message;
};

/// A layer the time file reader would refuse, its table on line 3.
LayerTiming unreadable(float cv, Drainage top, Drainage bottom) {
  LayerTiming layer = consolidating(cv, top, bottom);
  layer.header = SourcePosition{3, 1};
  return layer;
}

TEST(TimeSettlement, RefusesWhatItCannotCompute) {
  const auto run = computedRun(testing_support::kSmallDeck);  // one layer, 4 ft
  const Drainage sealed = Drainage::impermeable;
  const Refusal refusals[] = {
      {"a layer too many",
       {drainedAbove(1.0f), freeDraining()},
       {1.0f},
       "site.toml: the deck has 1 layer, but the time file describes 2 layers; give one "
       "[layer.N] table for each layer of the deck"},
      {"no layer at all",
       {},
       {1.0f},
       "site.toml: the deck has 1 layer, but the time file describes 0 layers; give one "
       "[layer.N] table for each layer of the deck"},
      {"no time scale",
       {freeDraining()},
       {},
       "site.toml: no times are given and no layer of the deck consolidates (every layer is "
       "free-draining or has no thickness), so there is no time scale to choose them from; "
       "give the times"},
      {"sealed at both faces",
       {unreadable(1.0f, sealed, sealed)},
       {1.0f},
       "site.toml:3:1: layer 1 is impermeable at both faces, so its pore water cannot drain "
       "(top, bottom)"},
      {"no coefficient of consolidation",
       {unreadable(0.0f, Drainage::drained, sealed)},
       {1.0f},
       "site.toml:3:1: layer 1 consolidates, but its coefficient of consolidation is not above "
       "zero (cv)"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    try {
      timeSettlement(*run->data, timeInput(refusal.layers, refusal.times));
      ADD_FAILURE() << "not refused";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      EXPECT_EQ(end.message, refusal.message);
      EXPECT_FALSE(end.awaitsDeckName());
      // The place, whole line or none, goes with the end as its message says.
      EXPECT_EQ(end.file, "site.toml");
      EXPECT_EQ(end.message.rfind(placeText(end.file, end.where.value_or(SourcePosition{})), 0),
                0u);
    }
  }
}

}  // namespace
}  // namespace fsa
