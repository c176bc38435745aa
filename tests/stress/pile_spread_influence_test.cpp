#include "stress/pile_spread_influence.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace fsa {
namespace {

struct FootingCase {
  int32_t kind;
  float noFrictionDepth;
  float pileLength;
  double expected;
};

class FictitiousFootingTable : public ::testing::TestWithParam<FootingCase> {};

TEST_P(FictitiousFootingTable, Depth) {
  const FootingCase& c = GetParam();
  EXPECT_EQ(fictitiousFootingDepth(c.kind, c.noFrictionDepth, c.pileLength), c.expected)
      << "kind=" << c.kind << " nf=" << c.noFrictionDepth << " pl=" << c.pileLength;
}

// Lower third point nf + 2(pl - nf)/3, rounded down to the half-unit grid:
// 8 -> 8, 8.667 -> 8.5, 1.8 -> 1.5, 1.333 -> 1, 3.667 -> 3.5; a third point
// exactly on a half unit (1.5, 3.5) stays there.
INSTANTIATE_TEST_SUITE_P(
    FrictionPiles, FictitiousFootingTable,
    ::testing::Values(FootingCase{2, 2.0f, 11.0f, 8.0}, FootingCase{2, 2.0f, 12.0f, 8.5},
                      FootingCase{2, 1.0f, 2.2f, 1.5}, FootingCase{2, 0.0f, 2.0f, 1.0},
                      FootingCase{2, 3.0f, 4.0f, 3.5}, FootingCase{2, 0.0f, 2.25f, 1.5},
                      FootingCase{2, 1.0f, 4.75f, 3.5}));

// Kind 1 sits at the no-friction depth, kind 3 at the tip, and every other
// kind is treated as end-bearing.
INSTANTIATE_TEST_SUITE_P(
    OtherKinds, FictitiousFootingTable,
    ::testing::Values(FootingCase{1, 2.0f, 11.0f, 2.0}, FootingCase{1, 1.5f, 12.0f, 1.5},
                      FootingCase{3, 2.0f, 11.0f, 11.0}, FootingCase{3, 1.0f, 2.2f, 2.2f},
                      FootingCase{0, 2.0f, 11.0f, 11.0}, FootingCase{4, 2.0f, 11.0f, 11.0},
                      FootingCase{9, 2.0f, 12.5f, 12.5}, FootingCase{-1, 2.0f, 11.0f, 11.0}));

struct SpreadCase {
  const char* label;
  int32_t kind;
  float noFrictionDepth;
  float pileLength;
  float ylen;
  float xlen;
  float depth;
  float centerX;
  float centerY;
  float pointX;
  float pointY;
  double expected;
};

class PileSpreadTable : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(PileSpreadTable, Influence) {
  const SpreadCase& c = GetParam();
  EXPECT_NEAR(pileSpreadInfluence(c.kind, c.noFrictionDepth, c.pileLength, c.ylen, c.xlen, c.depth,
                                  c.centerX, c.centerY, c.pointX, c.pointY),
              c.expected, 1e-7)
      << c.label;
}

// A 2 (x) by 3 (y) cap; D = 2 below the footing the load covers x in [-2, 2],
// y in [-2.5, 2.5] around the cap centre, at 1 / (5 * 4) = 0.05.
INSTANTIATE_TEST_SUITE_P(
    SpreadRectangle, PileSpreadTable,
    ::testing::Values(
        SpreadCase{"kind 1 centre", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 0, 0, 0.05},
        SpreadCase{"kind 1 upper corner", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 2.0f, 2.5f, 0.05},
        SpreadCase{"kind 1 lower corner", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, -2.0f, -2.5f,
                   0.05},
        SpreadCase{"kind 1 past x edge", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 2.01f, 0, 0.0},
        SpreadCase{"kind 1 past -x edge", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, -2.01f, 0, 0.0},
        SpreadCase{"kind 1 past y edge", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 0, 2.51f, 0.0},
        SpreadCase{"kind 1 past -y edge", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 0, -2.51f, 0.0},
        SpreadCase{"kind 1 x and y swapped", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 0, 0, 2.5f, 0, 0.0},
        SpreadCase{"kind 1 offset cap corner", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 10.0f, -4.0f,
                   12.0f, -1.5f, 0.05},
        SpreadCase{"kind 1 offset cap outside", 1, 5.0f, 20.0f, 3.0f, 2.0f, 7.0f, 10.0f, -4.0f, 0,
                   0, 0.0},
        SpreadCase{"kind 2 footing at 8", 2, 2.0f, 11.0f, 3.0f, 2.0f, 10.0f, 0, 0, 2.0f, 2.5f,
                   0.05},
        SpreadCase{"kind 3 tip at 10", 3, 2.0f, 10.0f, 3.0f, 2.0f, 12.0f, 0, 0, -2.0f, 2.5f, 0.05},
        SpreadCase{"kind 9 as end-bearing", 9, 2.0f, 10.0f, 3.0f, 2.0f, 12.0f, 0, 0, -2.0f, 2.5f,
                   0.05},
        SpreadCase{"kind 9 not at lower third", 9, 2.0f, 11.0f, 3.0f, 2.0f, 10.0f, 0, 0, 0, 0,
                   0.0}));

// The footing level itself: loaded for kind 2, not for the others, which only
// start carrying load just below it.
INSTANTIATE_TEST_SUITE_P(
    FootingLevel, PileSpreadTable,
    ::testing::Values(
        SpreadCase{"kind 2 at footing", 2, 2.0f, 11.0f, 3.0f, 2.0f, 8.0f, 0, 0, 0.5f, 0.5f,
                   1.0 / 6.0},
        SpreadCase{"kind 2 at footing, cap corner", 2, 2.0f, 11.0f, 3.0f, 2.0f, 8.0f, 0, 0, 1.0f,
                   1.5f, 1.0 / 6.0},
        SpreadCase{"kind 2 at footing, beside cap", 2, 2.0f, 11.0f, 3.0f, 2.0f, 8.0f, 0, 0, 1.01f,
                   0, 0.0},
        SpreadCase{"kind 1 at footing", 1, 4.0f, 11.0f, 3.0f, 2.0f, 4.0f, 0, 0, 0, 0, 0.0},
        SpreadCase{"kind 3 at footing", 3, 4.0f, 11.0f, 3.0f, 2.0f, 11.0f, 0, 0, 0, 0, 0.0},
        SpreadCase{"kind 3 5e-6 below", 3, 0.0f, 1.0f, 3.0f, 2.0f, 1.000005f, 0, 0, 0, 0, 0.0},
        SpreadCase{"kind 1 1e-3 below", 1, 1.0f, 11.0f, 3.0f, 2.0f, 1.001f, 0, 0, 0, 0,
                   1.0 / (3.001 * 2.001)},
        SpreadCase{"kind 3 1e-3 below", 3, 0.0f, 1.0f, 3.0f, 2.0f, 1.001f, 0, 0, 1.0f, 1.5f,
                   1.0 / (3.001 * 2.001)}));

// Above the footing nothing reaches a point, wherever it lies in plan.
TEST(PileSpreadInfluence, NothingAboveFootingLevel) {
  struct Kind {
    int32_t kind;
    float footing;  // with nf = 2 and pl = 11
  };
  const Kind kinds[] = {{1, 2.0f}, {2, 8.0f}, {3, 11.0f}, {9, 11.0f}};
  const float offsets[] = {-5.0f, -1.0f, -0.1f, -0.001f};
  for (const Kind& k : kinds) {
    for (float offset : offsets) {
      for (float x : {0.0f, 0.9f, 50.0f}) {
        EXPECT_EQ(
            pileSpreadInfluence(k.kind, 2.0f, 11.0f, 3.0f, 2.0f, k.footing + offset, 0, 0, x, x),
            0.0f)
            << "kind=" << k.kind << " depth=" << k.footing + offset << " at " << x;
      }
    }
  }
}

// Below the footing the load spread over a growing rectangle keeps the total
// fixed: the stress inside times the spread area is always one.
TEST(PileSpreadInfluence, SpreadAreaCarriesWholeLoad) {
  for (float below : {0.5f, 1.0f, 3.0f, 7.5f}) {
    const float depth = 11.0f + below;
    const float stress =
        pileSpreadInfluence(3, 2.0f, 11.0f, 3.0f, 2.0f, depth, 1.0f, 1.0f, 1.0f, 1.0f);
    const double area = (3.0 + static_cast<double>(below)) * (2.0 + static_cast<double>(below));
    EXPECT_NEAR(static_cast<double>(stress) * area, 1.0, 1e-6) << below;
  }
}

}  // namespace
}  // namespace fsa
