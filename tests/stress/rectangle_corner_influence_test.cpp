#include "stress/rectangle_corner_influence.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace fsa {
namespace {

struct CornerCase {
  float m;
  float n;
  double expected;
  double tolerance;
};

class RectangleCornerTable : public ::testing::TestWithParam<CornerCase> {};

// The factor depends on the rectangle, not on which side is called m.
TEST_P(RectangleCornerTable, MatchesReferenceInBothOrientations) {
  const CornerCase& c = GetParam();
  EXPECT_NEAR(rectangleCornerInfluence(c.m, c.n), c.expected, c.tolerance)
      << "m=" << c.m << " n=" << c.n;
  EXPECT_EQ(rectangleCornerInfluence(c.m, c.n), rectangleCornerInfluence(c.n, c.m))
      << "m=" << c.m << " n=" << c.n;
}

// Newmark/Fadum corner factors as published (four decimals).
INSTANTIATE_TEST_SUITE_P(PublishedFadumFactors, RectangleCornerTable,
                         ::testing::Values(CornerCase{1.0f, 1.0f, 0.1752, 1e-4},
                                           CornerCase{2.0f, 1.0f, 0.1999, 1e-4},
                                           CornerCase{0.5f, 0.5f, 0.0840, 1e-4}));

// Values the stress report must reproduce to the printed digit. m = n = 3 lies
// beyond the surface m n = sqrt(V), where the arctangent needs pi added.
INSTANTIATE_TEST_SUITE_P(ReportValues, RectangleCornerTable,
                         ::testing::Values(CornerCase{1.0f, 1.0f, 0.17522, 5e-6},
                                           CornerCase{2.0f, 1.0f, 0.19994, 5e-6},
                                           CornerCase{0.5f, 0.5f, 0.08403, 5e-6},
                                           CornerCase{0.1f, 0.1f, 0.004696, 1e-6},
                                           CornerCase{10.0f, 10.0f, 0.24981, 5e-6},
                                           CornerCase{100.0f, 100.0f, 0.2499999, 1e-6},
                                           CornerCase{3.0f, 3.0f, 0.24394, 5e-6}));

// Corner of a semi-infinite strip of width m z: half the stress under the edge
// of an infinite strip, (atan(m) + m / (1 + m^2)) / (2 pi). With n = 1000 the
// cut-off far end changes the factor by well under 1e-6.
INSTANTIATE_TEST_SUITE_P(
    SemiInfiniteStripLimit, RectangleCornerTable,
    ::testing::Values(
        CornerCase{0.5f, 1000.0f, (std::atan(0.5) + 0.5 / 1.25) / (2.0 * std::numbers::pi), 1e-6},
        CornerCase{1.0f, 1000.0f, (std::atan(1.0) + 0.5) / (2.0 * std::numbers::pi), 1e-6},
        CornerCase{2.0f, 1000.0f, (std::atan(2.0) + 2.0 / 5.0) / (2.0 * std::numbers::pi), 1e-6}));

TEST(RectangleCornerInfluence, DegenerateRectanglesCarryNothing) {
  const float cases[][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {5.0f, 0.0f}, {1.0e-4f, 4.0e-4f}};
  for (const auto& c : cases) {
    EXPECT_EQ(rectangleCornerInfluence(c[0], c[1]), 0.0f) << "m=" << c[0] << " n=" << c[1];
    EXPECT_EQ(rectangleCornerInfluence(c[1], c[0]), 0.0f) << "m=" << c[1] << " n=" << c[0];
  }
}

// Just above the 2mn floor the rectangle acts as a point load q m n z^2 right
// above the corner, whose Boussinesq stress 3P / (2 pi z^2) gives 3mn / (2 pi).
TEST(RectangleCornerInfluence, TinyRectangleActsAsPointLoad) {
  const float m = 1.0e-4f;
  const float n = 6.0e-4f;
  const double pointLoad =
      3.0 * static_cast<double>(m) * static_cast<double>(n) / (2.0 * std::numbers::pi);
  const float influence = rectangleCornerInfluence(m, n);
  EXPECT_GT(influence, 0.0f);
  EXPECT_NEAR(influence, pointLoad, pointLoad * 1e-5);
}

// Across m n = sqrt(m^2 + n^2 + 1), i.e. m = n = sqrt(1 + sqrt(2)), the
// arctangent's denominator changes sign; the factor must not jump there.
TEST(RectangleCornerInfluence, ContinuousWhereArctangentDenominatorVanishes) {
  const float critical = static_cast<float>(std::sqrt(1.0 + std::sqrt(2.0)));
  const float at = rectangleCornerInfluence(critical, critical);
  EXPECT_NEAR(at, 0.21823, 5e-6);
  float below = critical;
  float above = critical;
  for (int step = 0; step < 4; ++step) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, 10.0f);
    EXPECT_NEAR(rectangleCornerInfluence(below, below), at, 1e-6) << below;
    EXPECT_NEAR(rectangleCornerInfluence(above, above), at, 1e-6) << above;
    EXPECT_NEAR(rectangleCornerInfluence(below, above), at, 1e-6) << below << " " << above;
  }
  EXPECT_NEAR(rectangleCornerInfluence(1.55377f, 1.55377f), 0.21823, 5e-6);
}

// A larger rectangle never loads its corner less, and up to sides of 100 z no
// rectangle loads it beyond a quarter of the pressure (the quarter-space
// limit). A missing pi beyond m n = sqrt(V) would show as a drop of 0.25.
TEST(RectangleCornerInfluence, GrowsWithEitherSideAndStaysBelowQuarter) {
  const float sides[] = {0.01f, 0.1f, 0.3f, 0.5f, 0.8f, 1.0f, 1.2f, 1.5f, 1.55f,
                         1.56f, 1.6f, 2.0f, 2.5f, 3.0f, 5.0f, 10.f, 30.f, 100.f};
  for (float n : sides) {
    float previous = 0.0f;
    for (float m : sides) {
      const float influence = rectangleCornerInfluence(m, n);
      EXPECT_GE(influence, previous) << "m=" << m << " n=" << n;
      EXPECT_LE(influence, 0.25f) << "m=" << m << " n=" << n;
      previous = influence;
    }
  }
}

// The stress loop evaluates the corners two at a time; each of the pair must
// be the single evaluation to the last bit, across the floor, the vanishing
// denominator (where the arctangent's quadrant turns) and the large sides.
TEST(RectangleCornerInfluence, PairsAreTheSingleEvaluationsBitForBit) {
  const float critical = static_cast<float>(std::sqrt(1.0 + std::sqrt(2.0)));
  std::vector<float> sides = {0.0f,  1.0e-4f, 4.0e-4f, 6.0e-4f, 0.01f, 0.1f,   0.5f,   1.0f,
                              1.55f, 1.56f,   2.0f,    3.0f,    10.0f, 100.0f, 1.0e3f, 4.0e4f};
  float below = critical;
  float above = critical;
  sides.push_back(critical);
  for (int step = 0; step < 3; ++step) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, 10.0f);
    sides.push_back(below);
    sides.push_back(above);
  }
  const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
  int differences = 0;
  const std::size_t count = sides.size();
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = 0; b < count; ++b) {
      // the second corner of the pair runs through the list the other way
      const float m0 = sides[a];
      const float n0 = sides[b];
      const float m1 = sides[count - 1 - a];
      const float n1 = sides[(a + b) % count];
      const CornerInfluencePair pair = rectangleCornerInfluences(m0, n0, m1, n1);
      if (bits(pair.first) != bits(rectangleCornerInfluence(m0, n0)) ||
          bits(pair.second) != bits(rectangleCornerInfluence(m1, n1))) {
        ++differences;
        ADD_FAILURE() << "(" << m0 << ", " << n0 << ") with (" << m1 << ", " << n1 << ")";
        if (differences > 10) return;
      }
    }
  }
}

}  // namespace
}  // namespace fsa
