#include "time/consolidation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace fsa {
namespace {

struct PublishedPair {
  double degree;
  double timeFactor;
};

// Terzaghi's table of the average degree against the time factor (Terzaghi
// 1943, Theoretical Soil Mechanics), as the soil mechanics texts print it
// (Tv to three decimals).
const PublishedPair kTerzaghiTable[] = {
    {0.10, 0.008}, {0.20, 0.031}, {0.30, 0.071}, {0.40, 0.126}, {0.50, 0.197},
    {0.60, 0.286}, {0.70, 0.403}, {0.80, 0.567}, {0.90, 0.848}, {0.95, 1.129},
};

TEST(AverageDegree, MatchesTerzaghisTable) {
  for (const PublishedPair& pair : kTerzaghiTable) {
    SCOPED_TRACE(pair.degree);
    EXPECT_NEAR(timeFactorForDegree(pair.degree), pair.timeFactor, 0.001);
    // The table's Tv are rounded to three decimals, and early on the degree
    // climbs steeply: 0.031 stands for 0.0314, which is 20 % while 0.031
    // itself is 19.87 %. Hence half a unit of the last decimal of Tv, taken
    // through the slope, on top of 0.001.
    const double slope =
        (averageDegree(pair.timeFactor + 1e-6) - averageDegree(pair.timeFactor - 1e-6)) / 2e-6;
    EXPECT_NEAR(averageDegree(pair.timeFactor), pair.degree, 0.001 + 0.0005 * slope);
  }
  // 99 % at kTimeFactor99, as the default times take it.
  EXPECT_NEAR(averageDegree(kTimeFactor99), 0.99, 1e-5);
}

TEST(Consolidation, SeriesAndImagesAgree) {
  // Both forms are exact; each is short on its own side of kImageFormBelow.
  // Where they meet, and a good way to either side, they agree to rounding.
  const double timeFactors[] = {
      0.01, 0.05, 0.1, 0.2, std::nextafter(kImageFormBelow, 0.0), kImageFormBelow,
      0.3,  0.5,  1.0, 2.0};
  for (double tv : timeFactors) {
    SCOPED_TRACE(tv);
    for (int k = 0; k <= 40; ++k) {
      const double z = k / 20.0;
      EXPECT_NEAR(localDegreeBySeries(z, tv), localDegreeByImages(z, tv), 1e-15) << "Z " << z;
    }
    EXPECT_NEAR(averageDegreeBySeries(tv), averageDegreeByImages(tv), 1e-15);
  }
  // Across the switch the public functions step by no more than rounding.
  const double below = std::nextafter(kImageFormBelow, 0.0);
  EXPECT_NEAR(averageDegree(below), averageDegree(kImageFormBelow), 1e-15);
  EXPECT_NEAR(localDegree(0.3, below), localDegree(0.3, kImageFormBelow), 1e-15);
}

TEST(LocalDegree, DrainedFaceHasConsolidatedAtOnce) {
  for (double tv : {1e-8, 1e-3, 0.1, 0.25, 0.6, 3.0}) {
    SCOPED_TRACE(tv);
    EXPECT_EQ(localDegree(0.0, tv), 1.0);
    EXPECT_EQ(localDegree(2.0, tv), 1.0);  // the lower face of a doubly drained stratum
  }
  // Deep in the stratum nothing has happened yet, and before loading nothing
  // anywhere.
  EXPECT_EQ(localDegree(1.0, 1e-4), 0.0);
  EXPECT_EQ(localDegree(0.0, 0.0), 0.0);
}

TEST(LocalDegree, DoubleDrainageIsSymmetricAboutTheMiddle) {
  for (double tv : {0.02, 0.2, 0.7}) {
    for (double z : {0.05, 0.3, 0.55, 0.9}) {
      EXPECT_NEAR(localDegree(z, tv), localDegree(2.0 - z, tv), 1e-15) << "Z " << z << " Tv " << tv;
    }
  }
  // Past either face a centre counts as lying on it.
  EXPECT_EQ(localDegree(-0.1, 0.2), localDegree(0.0, 0.2));
  EXPECT_EQ(localDegree(2.3, 0.2), localDegree(2.0, 0.2));
}

TEST(LocalDegree, IsExactlyOneOnceEveryTermIsBelowPrecision) {
  // The first term, (4/pi) exp(-pi^2 Tv / 4), is below 1e-17 from Tv = 16.
  for (double z : {0.01, 0.5, 0.999, 1.0, 1.7}) {
    EXPECT_EQ(localDegree(z, 16.0), 1.0) << "Z " << z;
    EXPECT_LT(localDegree(z, 8.0), 1.0) << "Z " << z;  // not merely close to it
  }
  EXPECT_EQ(averageDegree(16.0), 1.0);
  EXPECT_EQ(localDegree(0.5, std::numeric_limits<double>::infinity()), 1.0);
}

TEST(LocalDegree, SublayerMeanConvergesToTheAverage) {
  // n sublayers of equal thickness across a singly drained stratum, each
  // taking the degree at its centre: the midpoint rule, whose error falls
  // as 1/n^2 once the pore pressure has spread through the stratum.
  for (double tv : {0.05, 0.197, 0.848}) {
    SCOPED_TRACE(tv);
    double previousError = 1.0;
    for (int n : {5, 10, 20, 40, 80}) {
      double sum = 0.0;
      for (int s = 0; s < n; ++s) sum += localDegree((s + 0.5) / n, tv);
      const double error = std::fabs(sum / n - averageDegree(tv));
      EXPECT_LT(error, previousError) << n << " sublayers";
      previousError = error;
    }
    EXPECT_LT(previousError, 2e-4);
  }
}

TEST(TimeFactorForDegree, InvertsTheAverageDegree) {
  for (double degree : {1e-6, 0.01, 0.2, 0.5, 0.6, 0.95, 0.999999}) {
    SCOPED_TRACE(degree);
    const double tv = timeFactorForDegree(degree);
    EXPECT_NEAR(averageDegree(tv), degree, 1e-15);
    // The smallest time factor reaching the degree, to the last bit.
    EXPECT_GE(averageDegree(tv), degree);
    EXPECT_LT(averageDegree(std::nextafter(tv, 0.0)), degree);
  }
  // Early on U = 2 sqrt(Tv / pi), so U = 0.1 at Tv = pi / 400.
  EXPECT_NEAR(timeFactorForDegree(0.1), std::numbers::pi / 400.0, 1e-16);
  EXPECT_EQ(timeFactorForDegree(0.0), 0.0);
  EXPECT_EQ(timeFactorForDegree(1.0), std::numeric_limits<double>::infinity());
}

// A sublayer's degree is the local degree averaged over its slice of the
// stratum: both forms give it alike, slices that tile the stratum average
// to the stratum's degree (one or many, single or double drainage), a thin
// slice tends to the local degree at it, and the two halves of a doubly
// drained stratum mirror each other.
TEST(SliceDegree, AveragesTheLocalDegreeOverTheSlice) {
  for (double tv : {1e-4, 0.003, 0.05, 0.2, 0.25, 0.6, 2.0}) {
    SCOPED_TRACE(tv);
    const struct {
      double z1, z2;
    } slices[] = {{0.0, 1.0}, {0.0, 0.1}, {0.3, 0.8}, {0.9, 1.3}, {1.5, 2.0}, {0.0, 2.0}};
    for (const auto& slice : slices) {
      EXPECT_NEAR(sliceDegreeBySeries(slice.z1, slice.z2, tv),
                  sliceDegreeByImages(slice.z1, slice.z2, tv), 1e-12)
          << slice.z1 << ".." << slice.z2;
    }
    for (int n : {1, 2, 3, 7}) {
      for (double depth : {1.0, 2.0}) {  // single drainage 0..1, double 0..2
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += sliceDegree(depth * k / n, depth * (k + 1) / n, tv);
        EXPECT_NEAR(sum / n, averageDegree(tv), 1e-12) << n << " slices of " << depth;
      }
    }
    EXPECT_NEAR(sliceDegree(0.4, 0.4 + 1e-7, tv), localDegree(0.4, tv), 1e-6);
    EXPECT_EQ(sliceDegree(0.5, 0.5, tv), localDegree(0.5, tv));
    EXPECT_NEAR(sliceDegree(0.2, 0.7, tv), sliceDegree(1.3, 1.8, tv), 1e-13);
  }
  EXPECT_EQ(sliceDegree(0.0, 0.5, 0.0), 0.0);
  EXPECT_EQ(sliceDegree(0.0, 0.5, 400.0), 1.0);
  EXPECT_TRUE(std::isnan(sliceDegree(0.0, 0.5, std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace fsa
