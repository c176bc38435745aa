#include "plots/plan/contour_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace fsa {
namespace {

/// The mantissa of a 1-2-5 step, or 0 when the step is not one.
int stepMantissa(double step) {
  const double exponent = std::floor(std::log10(step) + 1e-9);
  const double mantissa = step / std::pow(10.0, exponent);
  for (int m : {1, 2, 5}) {
    if (std::fabs(mantissa - m) < 1e-9 * m) return m;
  }
  return 0;
}

void expectRoundLevels(double low, double high) {
  SCOPED_TRACE(testing::Message() << "values " << low << " to " << high);
  const LevelSteps steps = contourLevels(low, high);
  ASSERT_GE(steps.levels.size(), 5u);
  ASSERT_LE(steps.levels.size(), 12u);
  EXPECT_NE(stepMantissa(steps.step), 0) << "step " << steps.step;
  const double slack = 1e-9 * steps.step;
  EXPECT_LE(steps.levels.front(), low + slack);
  EXPECT_GE(steps.levels.back(), high - slack);
  // The bar ends at the first level at or above the values, not beyond.
  EXPECT_GT(steps.levels.front() + steps.step, low + slack);
  EXPECT_LT(steps.levels.back() - steps.step, high - slack);
  for (std::size_t i = 0; i < steps.levels.size(); ++i) {
    const double units = steps.levels[i] / steps.step;
    EXPECT_NEAR(units, std::round(units), 1e-6) << "level " << steps.levels[i];
    if (i > 0) {
      EXPECT_NEAR(steps.levels[i] - steps.levels[i - 1], steps.step, 1e-9 * steps.step);
    }
  }
}

TEST(ContourLevels, AreFiveToTwelveMultiplesOfAOneTwoFiveStepCoveringTheValues) {
  expectRoundLevels(0.0, 1.0);
  expectRoundLevels(0.0, 4.96);
  expectRoundLevels(0.0, 96.3);
  expectRoundLevels(-96.3, 40.0);
  expectRoundLevels(-2.0, -0.001);
  expectRoundLevels(0.0123, 0.0131);
  expectRoundLevels(1000.0, 1000.5);
  expectRoundLevels(0.0, 1.5);  // 0.2 needs 9 levels, 0.5 only 4
  expectRoundLevels(0.0, 6.0);  // a range where the coarser step falls short
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> exponent(-4.0, 4.0);
  std::uniform_real_distribution<double> fraction(-0.5, 1.0);
  for (int n = 0; n < 2000; ++n) {
    const double scale = std::pow(10.0, exponent(random));
    const double a = fraction(random) * scale;
    const double b = fraction(random) * scale;
    if (a == b) continue;
    expectRoundLevels(std::min(a, b), std::max(a, b));
  }
}

TEST(ContourLevels, TakeTheFinestStepThatNeedsNoMoreThanTwelve) {
  // 0..1 at 0.1 gives 11 levels; 0.05 would give 21.
  LevelSteps steps = contourLevels(0.0, 1.0);
  EXPECT_DOUBLE_EQ(steps.step, 0.1);
  EXPECT_EQ(steps.levels.size(), 11u);
  EXPECT_DOUBLE_EQ(steps.levels[3], 0.3);  // written as 3/10, not 3 x 0.1
  // A value on a multiple of the step ends the levels there.
  steps = contourLevels(0.0, 2.0);
  EXPECT_DOUBLE_EQ(steps.step, 0.2);
  EXPECT_DOUBLE_EQ(steps.levels.back(), 2.0);
}

TEST(ContourLevels, EndAtTheFirstLevelAboveTheValues) {
  // 0..5.6: 0.5 needs 13 levels, 1 only 7, ending at 6, not padded to 7.
  LevelSteps steps = contourLevels(0.0, 5.6);
  EXPECT_DOUBLE_EQ(steps.step, 1.0);
  ASSERT_EQ(steps.levels.size(), 7u);
  EXPECT_DOUBLE_EQ(steps.levels.front(), 0.0);
  EXPECT_DOUBLE_EQ(steps.levels.back(), 6.0);
  // Heave only: from the first level below the values to zero.
  steps = contourLevels(-6.0, 0.0);
  ASSERT_EQ(steps.levels.size(), 7u);
  EXPECT_DOUBLE_EQ(steps.levels.front(), -6.0);
  EXPECT_DOUBLE_EQ(steps.levels.back(), 0.0);
}

TEST(ContourScale, NeedsTwoDifferentFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(contourScale(std::vector<float>{}).has_value());
  EXPECT_FALSE(contourScale(std::vector<float>{0.0f, 0.0f, -0.0f}).has_value());
  EXPECT_FALSE(contourScale(std::vector<float>{2.5f, 2.5f}).has_value());
  EXPECT_FALSE(contourScale(std::vector<float>{nan, infinity, -infinity}).has_value());
  EXPECT_FALSE(contourScale(std::vector<float>{nan, 1.0f, infinity}).has_value());
  const auto scale = contourScale(std::vector<float>{nan, 1.0f, infinity, 3.0f});
  ASSERT_TRUE(scale.has_value());
  EXPECT_EQ(scale->low, 1.0);
  EXPECT_EQ(scale->high, 3.0);
}

TEST(ContourScale, LabelsOnlyTheLevelsInsideTheValuesAndColoursEveryBand) {
  const auto scale = contourScale(std::vector<float>{0.0f, 0.7f, 4.96f});
  ASSERT_TRUE(scale.has_value());
  EXPECT_FALSE(scale->diverging);
  EXPECT_EQ(scale->bandColours.size(), scale->levels.size() - 1);
  ASSERT_FALSE(scale->lineLevels.empty());
  for (double level : scale->lineLevels) {
    EXPECT_GT(level, 0.0);
    EXPECT_LT(level, 4.96 - 1e-6);
  }
  // The line at 0 would trace the edge of the ground that does not settle.
  EXPECT_EQ(scale->lineLevels.size(), scale->levels.size() - 2);
}

double lightness(Rgb c) {
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
}

TEST(ContourScale, SettlementDarkensFromPaleToDeepViolet) {
  const auto scale = contourScale(std::vector<float>{0.0f, 10.0f});
  ASSERT_TRUE(scale.has_value());
  for (std::size_t b = 1; b < scale->bandColours.size(); ++b) {
    EXPECT_LT(lightness(scale->bandColours[b]), lightness(scale->bandColours[b - 1]))
        << "band " << b;
  }
  // The least settlement gets viridis' yellow end, the most its violet one.
  const Rgb least = scale->bandColours.front();
  const Rgb most = scale->bandColours.back();
  EXPECT_GT(least.red, least.blue);
  EXPECT_GT(most.blue, most.green);
}

TEST(ContourScale, HeaveAndSettlementDivergeFromWhiteAtZero) {
  // Levels -100 .. 40 at 20: zero is an edge; the bands either side of it
  // are equally pale, blue below and red above.
  const auto scale = contourScale(std::vector<float>{-96.3f, 0.0f, 23.1f});
  ASSERT_TRUE(scale.has_value());
  EXPECT_TRUE(scale->diverging);
  std::size_t zero = 0;
  while (zero < scale->levels.size() && scale->levels[zero] != 0.0) ++zero;
  ASSERT_LT(zero, scale->levels.size() - 1);
  ASSERT_GT(zero, 0u);
  const Rgb below = scale->bandColours[zero - 1];
  const Rgb above = scale->bandColours[zero];
  EXPECT_GT(below.blue, below.red);
  EXPECT_GT(above.red, above.blue);
  EXPECT_NEAR(lightness(below), lightness(above), 0.03);
  // Deeper heave is darker blue.
  EXPECT_LT(lightness(scale->bandColours.front()), lightness(below));
  EXPECT_GT(scale->bandColours.front().blue, scale->bandColours.front().red);
}

TEST(ColourMaps, EndsAndMiddle) {
  EXPECT_EQ(blueWhiteRed(0.5), (Rgb{1.0, 1.0, 1.0}));
  EXPECT_EQ(blueWhiteRed(-3.0), blueWhiteRed(0.0));
  EXPECT_EQ(viridis(7.0), viridis(1.0));
  EXPECT_EQ(viridis(std::numeric_limits<double>::quiet_NaN()), viridis(0.0));
  EXPECT_LT(lightness(viridis(0.0)), lightness(viridis(0.5)));
  EXPECT_LT(lightness(viridis(0.5)), lightness(viridis(1.0)));
  EXPECT_EQ(lightened(Rgb{0.0, 0.5, 1.0}, 0.5), (Rgb{0.5, 0.75, 1.0}));
}

TEST(DistortionLines, StayVisibleOverEveryBandOfThePlan) {
  // The bands of a settlement trough and of heave beside settlement; a
  // distortion line lies on its casing, the casing on a band. The line
  // must stand out of its casing, and the two together out of every band:
  // where the line's own colour is as dark as the band (the violet of the
  // worst category on the deepest settlement) the casing must not be.
  std::vector<Rgb> bands;
  for (const std::vector<float>& field :
       {std::vector<float>{0.0f, 10.0f}, std::vector<float>{-100.0f, 40.0f}}) {
    const auto scale = contourScale(field);
    ASSERT_TRUE(scale.has_value());
    bands.insert(bands.end(), scale->bandColours.begin(), scale->bandColours.end());
  }
  for (std::size_t c = 0; c < kDistortionColours.size(); ++c) {
    const Rgb line = kDistortionColours[c];
    EXPECT_GE(contrastRatio(line, kDistortionCasing), 1.8) << "category " << c;
    for (const Rgb& band : bands) {
      const double seen =
          std::max(contrastRatio(line, band), contrastRatio(kDistortionCasing, band));
      EXPECT_GE(seen, 1.5) << "category " << c << " on (" << band.red << ", " << band.green << ", "
                           << band.blue << ")";
    }
  }
  EXPECT_NEAR(contrastRatio({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}), 21.0, 1e-9);
  EXPECT_EQ(contrastRatio({0.3, 0.6, 0.1}, {0.3, 0.6, 0.1}), 1.0);
}

}  // namespace
}  // namespace fsa
