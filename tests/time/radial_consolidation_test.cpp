#include "time/radial_consolidation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "time/consolidation.hpp"

namespace fsa {
namespace {

struct DrainCase {
  double n, smearRatio, permeabilityRatio;
  double factor;  // mu to nine decimals
};

// Hansbo's mu in full (Hansbo 1981, Proc. 10th ICSMFE, vol. 3, 677-682):
// without smear it is Barron's ideal-drain factor (Barron 1948)
// n^2/(n^2-1)(ln n - 3/4) + (1 - 1/4n^2)/(n^2-1); with smear the full
// expression, which departs from the large-n form ln(n/s) + kr ln s - 3/4
// most for the small n of closely spaced drains.
const DrainCase kDrainFactors[] = {
    {5, 1, 1, 0.936497825},    {10, 1, 1, 1.578343528},  {20, 1, 1, 2.253865374},
    {50, 1, 1, 3.163688441},   {100, 1, 1, 3.855655749}, {5, 1.5, 1.6, 1.159679143},
    {50, 4, 0.4, 2.335174298}, {100, 8, 4, 10.07573309},
};

TEST(SmearDrainFactor, HansbosFullExpression) {
  for (const DrainCase& c : kDrainFactors) {
    SCOPED_TRACE(testing::Message()
                 << "n " << c.n << " s " << c.smearRatio << " kh/ks " << c.permeabilityRatio);
    EXPECT_NEAR(smearDrainFactor(c.n, c.smearRatio, c.permeabilityRatio), c.factor, 5e-9);
  }
  // Not the simplified form: at (5, 1.5, 1.6) that gives 1.1027.
  const double simplified = std::log(5.0 / 1.5) + 1.6 * std::log(1.5) - 0.75;
  EXPECT_NEAR(simplified, 1.1027, 5e-5);
  EXPECT_GT(smearDrainFactor(5, 1.5, 1.6) - simplified, 0.05);
  // A smear zone of the undisturbed permeability is no smear at all.
  for (double s : {1.5, 3.0, 8.0}) EXPECT_NEAR(smearDrainFactor(20, s, 1.0), 2.253865374, 5e-9);
}

TEST(DrainGeometry, UnitCellsAndBandDrains) {
  EXPECT_DOUBLE_EQ(triangularUnitCellDiameter(1.5), 1.575);
  EXPECT_DOUBLE_EQ(squareUnitCellDiameter(1.5), 1.692);
  // The common 100 x 4 mm band drain is taken as a 66 mm well.
  EXPECT_NEAR(bandDrainDiameter(100.0, 4.0), 66.21, 0.005);
}

TEST(WellResistance, GrowsWithDepthToTheFarEndOfTheDrainedLength) {
  const double kh = 0.01, qw = 100.0, l = 10.0;
  EXPECT_EQ(wellResistanceTerm(0.0, l, kh, qw), 0.0);
  EXPECT_NEAR(wellResistanceTerm(l, l, kh, qw), std::numbers::pi * l * l * kh / qw, 1e-15);
  EXPECT_LT(wellResistanceTerm(4.0, l, kh, qw), wellResistanceTerm(6.0, l, kh, qw));
  EXPECT_NEAR(wellResistanceTerm(4.0, l, kh, qw), std::numbers::pi * 4.0 * 16.0 * kh / qw, 1e-15);
}

TEST(RadialDegree, ExponentialInTheTimeFactor) {
  EXPECT_EQ(radialDegree(0.0, 2.0), 0.0);
  EXPECT_EQ(radialDegree(-1.0, 2.0), 0.0);
  // Uh = 1 - exp(-8 Th / mu): 50 % at Th = mu ln 2 / 8, 90 % at mu ln 10 / 8.
  const double mu = smearDrainFactor(20, 1, 1);
  EXPECT_NEAR(radialDegree(mu * std::log(2.0) / 8.0, mu), 0.5, 1e-15);
  EXPECT_NEAR(radialDegree(mu * std::log(10.0) / 8.0, mu), 0.9, 1e-15);
  // Early on, exp(-x) is taken without losing the small x to cancellation.
  EXPECT_NEAR(radialDegree(1e-9, mu) / (8e-9 / mu), 1.0, 1e-8);
}

// Carrillo (1942), J. Math. Phys. 21: 1 - U = (1 - Uv)(1 - Uh); the
// textbook example's 0.3192 and 0.9111 give 0.9395.
TEST(CombinedDegree, CarrillosProduct) {
  EXPECT_NEAR(combinedDegree(0.3192, 0.9111), 0.9395, 5e-5);
  EXPECT_EQ(combinedDegree(0.0, 0.4), 0.4);
  EXPECT_EQ(combinedDegree(0.4, 0.0), 0.4);
  EXPECT_EQ(combinedDegree(1.0, 0.3), 1.0);
  // Vertical flow alone over a time the drains halve.
  const double uv = averageDegree(0.1);
  EXPECT_NEAR(combinedDegree(uv, 0.5), 1.0 - 0.5 * (1.0 - uv), 1e-15);
}

}  // namespace
}  // namespace fsa
