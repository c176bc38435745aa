#include "stress/circular_area_influence.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "stress/elliptic_integrals.hpp"

namespace fsa {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;

// ---------------------------------------------------------------- ellipticIntegrals

struct EllipticCase {
  double phi;
  double m;
  double secondKind;
  double firstKind;
};

class EllipticIntegralsTable : public ::testing::TestWithParam<EllipticCase> {};

TEST_P(EllipticIntegralsTable, MatchesReference) {
  const EllipticCase& c = GetParam();
  const EllipticIntegrals result = ellipticIntegrals(c.phi, c.m);
  EXPECT_NEAR(result.secondKind, c.secondKind, 1e-6) << "phi=" << c.phi << " m=" << c.m;
  EXPECT_NEAR(result.firstKind, c.firstKind, 1e-6) << "phi=" << c.phi << " m=" << c.m;
}

// Incomplete integrals from Abramowitz & Stegun tables 17.5 and 17.6
// (phi = 45 deg, alpha = 45 deg and phi = 60 deg, alpha = 60 deg; m = sin^2
// alpha), and the complete integrals K(0.5), E(0.5).
INSTANTIATE_TEST_SUITE_P(
    PublishedTables, EllipticIntegralsTable,
    ::testing::Values(EllipticCase{std::numbers::pi / 4.0, 0.5, 0.74818650, 0.82601788},
                      EllipticCase{std::numbers::pi / 3.0, 0.75, 0.91839329, 1.21259662},
                      EllipticCase{kHalfPi, 0.5, 1.3506439, 1.8540747}));

// Near m = 1 twelve intervals no longer resolve the peak of the first-kind
// integrand (K(0.99) is 3.6956); the stresses are computed with these values.
INSTANTIATE_TEST_SUITE_P(ReportValues, EllipticIntegralsTable,
                         ::testing::Values(EllipticCase{kHalfPi, 0.5, 1.350644, 1.854075},
                                           EllipticCase{kHalfPi, 0.99, 1.016069, 3.663796}));

// With m = 0 both integrands are 1; the rule's weights sum to 40 intervals'
// worth of 3h/10, so the result is phi scaled by 0.3f / 0.3 = 1.00000004.
TEST(EllipticIntegrals, ConstantIntegrandCarriesSinglePrecisionWeight) {
  for (double phi : {kHalfPi, 0.7, 3.0}) {
    const EllipticIntegrals result = ellipticIntegrals(phi, 0.0);
    EXPECT_NEAR(result.secondKind, phi * 1.00000004, 1e-9) << phi;
    EXPECT_NEAR(result.firstKind, phi * 1.00000004, 1e-9) << phi;
  }
}

TEST(EllipticIntegrals, ZeroAmplitudeGivesZero) {
  for (double m : {0.0, 0.5, 1.0}) {
    const EllipticIntegrals result = ellipticIntegrals(0.0, m);
    EXPECT_EQ(result.secondKind, 0.0) << m;
    EXPECT_EQ(result.firstKind, 0.0) << m;
  }
}

// At m = 1 the first-kind integrand is infinite at pi/2; the end node takes
// 1.0e35 in its place (weight 1, times 3h/10 with h = pi/24) so the sum stays
// finite, while E(1) = 1 is still integrated properly.
TEST(EllipticIntegrals, SingularEndNodeUsesLargeStandIn) {
  const EllipticIntegrals result = ellipticIntegrals(kHalfPi, 1.0);
  EXPECT_NEAR(result.secondKind, 1.0, 1e-7);
  ASSERT_TRUE(std::isfinite(result.firstKind));
  const double standInShare = 1.0e35 * 0.3 * (kHalfPi / 12.0);
  EXPECT_NEAR(result.firstKind, standInShare, standInShare * 1e-6);
}

bool sameBits(const EllipticIntegrals& a, const EllipticIntegrals& b) {
  return std::bit_cast<uint64_t>(a.secondKind) == std::bit_cast<uint64_t>(b.secondKind) &&
         std::bit_cast<uint64_t>(a.firstKind) == std::bit_cast<uint64_t>(b.firstKind);
}

// The complete integrals take their node sines from a table made once, and
// the pair runs the complete and the incomplete rule side by side; both must
// be the per-call rule to the last bit. The grid reaches the ends: m = 1
// makes the last node's integrand zero (the 1.0e35 stand-in), phi = 0 makes
// every node zero, and a right angle makes the incomplete rule complete.
TEST(EllipticIntegrals, TabulatedAndPairedRulesAreThePerCallRule) {
  std::vector<double> parameters = {0.0, 1.0e-12, 0.25, 0.5, 0.99, 1.0 - 1.0e-12, 1.0};
  std::vector<double> amplitudes = {0.0,    1.0e-9, std::numbers::pi / 6.0, 1.0, kHalfPi - 1.0e-12,
                                    kHalfPi};
  // and a spread of values between them, as the circle's geometry makes them
  for (int k = 1; k < 60; ++k) {
    const double t = static_cast<double>(k) / 60.0;
    parameters.push_back(t * t * (3.0 - 2.0 * t));
    amplitudes.push_back(std::asin(t));
  }
  int differences = 0;
  for (double m : parameters) {
    const EllipticIntegrals complete = ellipticIntegrals(kHalfPi, m);
    if (!sameBits(completeEllipticIntegrals(m), complete)) {
      ++differences;
      ADD_FAILURE() << "complete, m=" << m;
    }
    for (double phi : amplitudes) {
      for (double mIncomplete : {1.0 - m, m}) {
        const EllipticIntegralPair pair = completeAndIncompleteIntegrals(m, phi, mIncomplete);
        if (!sameBits(pair.complete, complete) ||
            !sameBits(pair.incomplete, ellipticIntegrals(phi, mIncomplete))) {
          ++differences;
          ADD_FAILURE() << "pair, m=" << m << " phi=" << phi << " m'=" << mIncomplete;
        }
        if (differences > 10) return;
      }
    }
  }
}

// ------------------------------------------------------------ circularAreaInfluence

struct CircleCase {
  float radius;
  float distance;
  float depth;
  double expected;
};

class CircularAreaTable : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircularAreaTable, MatchesReference) {
  const CircleCase& c = GetParam();
  EXPECT_NEAR(circularAreaInfluence(c.radius, c.distance, c.depth), c.expected, 5e-6)
      << "R=" << c.radius << " r=" << c.distance << " z=" << c.depth;
}

INSTANTIATE_TEST_SUITE_P(
    OnAndNearAxis, CircularAreaTable,
    ::testing::Values(CircleCase{1.0f, 0.0f, 1.0f, 0.64645}, CircleCase{2.0f, 0.0f, 1.0f, 0.91056},
                      CircleCase{1.0f, 1.0e-7f, 1.0f, 0.64645},     // axis formula
                      CircleCase{1.0f, 1.0e-5f, 1.0f, 0.646447}));  // elliptic formula

// Inside, below the rim and outside the circle; the last case is just inside
// the rim close to the surface.
INSTANTIATE_TEST_SUITE_P(OffAxis, CircularAreaTable,
                         ::testing::Values(CircleCase{1.0f, 0.5f, 1.0f, 0.56222},
                                           CircleCase{1.0f, 1.0f, 1.0f, 0.33224},
                                           CircleCase{1.0f, 2.0f, 1.0f, 0.041809},
                                           CircleCase{1.0f, 3.0f, 2.0f, 0.022500},
                                           CircleCase{1.0f, 1.0f, 0.5f, 0.41748},
                                           CircleCase{1.0f, 0.5f, 0.5f, 0.83957},
                                           CircleCase{1.0f, 0.999f, 0.001f, 0.90907}));

// At the loaded level the stress is the full pressure under the circle,
// nothing outside it and half on the rim.
INSTANTIATE_TEST_SUITE_P(
    LoadedLevel, CircularAreaTable,
    ::testing::Values(CircleCase{1.0f, 0.0f, 0.0f, 1.0}, CircleCase{1.0f, 0.5f, 0.0f, 1.0},
                      CircleCase{3.0f, 2.9f, 0.0f, 1.0}, CircleCase{1.0f, 1.5f, 0.0f, 0.0},
                      CircleCase{2.0f, 7.0f, 0.0f, 0.0}, CircleCase{1.0f, 1.0f, 0.0f, 0.5},
                      CircleCase{2.5f, 2.5f, 0.0f, 0.5}));

// Within 1.0e-6 of the rim at the loaded level the point counts as on the rim.
INSTANTIATE_TEST_SUITE_P(NearRimAtLoadedLevel, CircularAreaTable,
                         ::testing::Values(CircleCase{1.0f, 0.99999994f, 0.0f, 0.5},
                                           CircleCase{1.0f, 1.0000001f, 0.0f, 0.5},
                                           CircleCase{1.0f, 1.0f, 5.0e-7f, 0.5}));

// The 1.0e-6 axis tolerance is absolute: on a circle of radius 1.0e-7 the rim
// still counts as the axis (full pressure at the loaded level), while 1.0e-5
// from the centre of a circle of that radius is on its rim, and twice that is
// outside it.
INSTANTIATE_TEST_SUITE_P(AxisTolerance, CircularAreaTable,
                         ::testing::Values(CircleCase{1.0e-7f, 1.0e-7f, 0.0f, 1.0},
                                           CircleCase{1.0e-5f, 1.0e-5f, 0.0f, 0.5},
                                           CircleCase{1.0e-5f, 2.0e-5f, 0.0f, 0.0}));

double axisClosedForm(double radius, double depth) {
  const double ratio = radius / depth;
  return 1.0 - std::pow(1.0 / (1.0 + ratio * ratio), 1.5);
}

// Both branches against the classical closed form on the axis: the axis
// formula itself (r = 0 and r below 1.0e-6), and the elliptic-integral form
// approaching the axis (r = 1.0e-5).
TEST(CircularAreaInfluence, AgreesWithAxisClosedFormFromBothBranches) {
  for (float radius : {1.0f, 2.5f, 40.0f}) {
    for (double depthRatio : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0}) {
      const float depth = static_cast<float>(depthRatio * static_cast<double>(radius));
      const double expected = axisClosedForm(radius, depth);
      const float onAxis = circularAreaInfluence(radius, 0.0f, depth);
      EXPECT_NEAR(onAxis, expected, 1e-7) << "R=" << radius << " z=" << depth;
      // Below 1.0e-6 the distance is ignored altogether.
      EXPECT_EQ(circularAreaInfluence(radius, 1.0e-7f, depth), onAxis)
          << "R=" << radius << " z=" << depth;
      EXPECT_NEAR(circularAreaInfluence(radius, 1.0e-5f, depth), expected, 1e-6)
          << "R=" << radius << " z=" << depth;
    }
  }
}

// Inside, on and outside the rim the stress is assembled from different
// terms; at depth the three must join smoothly.
TEST(CircularAreaInfluence, ContinuousAcrossRimBelowSurface) {
  for (float depth : {0.25f, 0.5f, 1.0f, 3.0f}) {
    const float rim = circularAreaInfluence(1.0f, 1.0f, depth);
    const float inside = circularAreaInfluence(1.0f, 0.9999f, depth);
    const float outside = circularAreaInfluence(1.0f, 1.0001f, depth);
    EXPECT_GT(inside, rim) << depth;
    EXPECT_LT(outside, rim) << depth;
    EXPECT_NEAR(inside, rim, 1e-3) << depth;
    EXPECT_NEAR(outside, rim, 1e-3) << depth;
    EXPECT_NEAR(0.5 * (static_cast<double>(inside) + outside), rim, 1e-6) << depth;
  }
}

// A circle of no radius loads nothing: not on its axis at the loaded level,
// where the closed form is 0/0, nor anywhere around it, where the elliptic
// form leaves only rounding noise.
TEST(CircularAreaInfluence, ZeroRadiusLoadsNothing) {
  for (float radius : {0.0f, -0.0f}) {
    for (float distance : {0.0f, 1.0e-7f, 1.0e-5f, 0.5f, 100.0f}) {
      for (float depth : {0.0f, 1.0e-6f, 0.25f, 12.0f, 1.0e6f}) {
        EXPECT_EQ(circularAreaInfluence(radius, distance, depth), 0.0f)
            << "R=" << radius << " r=" << distance << " z=" << depth;
      }
    }
  }
}

// Scaling every length by the same factor leaves the stress ratio unchanged.
TEST(CircularAreaInfluence, DependsOnlyOnProportions) {
  const float points[][2] = {{0.5f, 1.0f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {3.0f, 2.0f}};
  for (const auto& p : points) {
    const float unit = circularAreaInfluence(1.0f, p[0], p[1]);
    EXPECT_NEAR(circularAreaInfluence(4.0f, 4.0f * p[0], 4.0f * p[1]), unit, 1e-6)
        << "r=" << p[0] << " z=" << p[1];
  }
}

}  // namespace
}  // namespace fsa
