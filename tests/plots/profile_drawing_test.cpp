/*
 * Checks the numbers behind a profile picture against the computed run they come from. Each test
 * computes an example deck and calls profileDrawing for a point, counted from 1. The first
 * compares whole curves with the run's arrays for three decks; the others pin layer boundaries and
 * the starting depth to known figures of the warehouse deck.
 */
#include "plots/profile_drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "plots/computed_deck.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::exampleDeck;

TEST(ProfileDrawing, AccumulatesTheSublayerSettlementsFromTheBottomUpToTheTotal) {
  for (const char* example : {"warehouse-us", "bridge-pier-si", "tank-farm-large"}) {
    SCOPED_TRACE(example);
    const auto run = computedRun(exampleDeck(example));
    const ProblemData& data = *run->data;
    const auto n = static_cast<std::size_t>(data.sublayerCount);
    ASSERT_GT(n, 0u);
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      SCOPED_TRACE(testing::Message() << "point " << p);
      const ProfileDrawing profile = profileDrawing(data, p);
      ASSERT_EQ(profile.overburden.size(), n);
      ASSERT_EQ(profile.stressIncrease.size(), n);
      // The curve has a value at each sublayer boundary, surface and bottom included, hence one
      // more than there are sublayers.
      ASSERT_EQ(profile.accumulated.size(), n + 1);
      EXPECT_EQ(profile.accumulated.back(), 0.0);
      // The total is single precision and the curve double, so the tolerance grows with the total:
      // 2.0 allows about 0.00002.
      EXPECT_NEAR(profile.accumulated.front(), data.totalSettlement[p],
                  1e-5 * std::fabs(data.totalSettlement[p]) + 1e-9);
      for (std::size_t j = 0; j < n; ++j) {
        // The run's arrays count sublayers from 1, the drawing's vectors from 0: sublayer 1 lies
        // between accumulated[0] and accumulated[1].
        const auto sublayer = static_cast<int32_t>(j) + 1;
        // Each step up adds that sublayer's settlement.
        EXPECT_NEAR(profile.accumulated[j] - profile.accumulated[j + 1],
                    data.sublayerSettlement[p][sublayer], 1e-9 * (1.0 + profile.accumulated[j]));
        EXPECT_EQ(profile.accumulationDepth[j + 1], data.sublayers[sublayer].bottomDepth);
        EXPECT_EQ(profile.stressIncrease[j], data.averageStress[p][sublayer]);
        EXPECT_EQ(profile.overburden[j], data.sublayers[sublayer].overburdenPressure);
        EXPECT_EQ(profile.sublayerBottom[j], data.sublayers[sublayer].bottomDepth);
      }
      EXPECT_EQ(profile.accumulationDepth.front(), 0.0);
      EXPECT_EQ(profile.pointNo, data.points[p].pointNo);
      EXPECT_EQ(profile.totalSettlement, data.totalSettlement[p]);
    }
  }
}

TEST(ProfileDrawing, NumbersTheLayersBetweenTheirBoundaries) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProfileDrawing profile = profileDrawing(*run->data, 1);
  ASSERT_EQ(profile.layers.size(), 4u);
  const double bottoms[] = {4.0, 10.0, 18.0, 24.0};
  // Carrying each bottom over as the next top proves that the layers join without gap or overlap:
  // layer 2 must run from 4 to 10.
  double top = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(profile.layers[i].layer, static_cast<int32_t>(i) + 1);
    EXPECT_EQ(profile.layers[i].top, top);
    EXPECT_EQ(profile.layers[i].bottom, bottoms[i]);
    top = bottoms[i];
  }
  EXPECT_EQ(profile.deepest, 24.0);
  EXPECT_EQ(profile.units.pressure, std::string("ksf"));
}

TEST(ProfileDrawing, MarksWhereAPointFromALowerLayerStartsCounting) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  // Point 3 counts from layer 2, whose top is at 4 ft: from the last half
  // foot of layer 1.
  const ProfileDrawing below = profileDrawing(data, 3);
  EXPECT_EQ(below.firstLayer, 2);
  // With half-foot sublayers, seven of them end at 3.5 ft, so index 7 of the curve below is this
  // very depth.
  EXPECT_EQ(below.countedFrom, 3.5);
  // Nothing above settles: the curve stands straight up to the surface.
  EXPECT_EQ(below.accumulated[0], below.accumulated[7]);
  // Point 1 is the contrast: it counts from the surface.
  EXPECT_EQ(profileDrawing(data, 1).countedFrom, 0.0);
}

}  // namespace
}  // namespace fsa
