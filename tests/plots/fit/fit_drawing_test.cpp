#include "plots/fit/fit_drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace fsa {
namespace {

TEST(FitDrawing, TheCurvesRunPastTheReadingsAndTheRemoval) {
  const std::vector<Reading> readings = {{1, 10.0f, 0.1f, {}}, {1, 200.0f, 2.0f, {}}};
  const std::vector<float> plain = fitCurveTimes(readings, std::nullopt);
  ASSERT_EQ(plain.size(), 60u);
  EXPECT_EQ(plain.back(), 300.0f);
  EXPECT_EQ(plain.front(), 5.0f);
  // The last time goes from 1.5 times the last reading (200 to 300) to 1.2 times the removal time
  // (400 to 480).
  const std::vector<float> surcharged = fitCurveTimes(readings, 400.0f);
  EXPECT_EQ(surcharged.back(), 480.0f);
}

TEST(FitDrawing, WithoutCurvesTheFrameStillSpansTheReadingsAndTheRemoval) {
  // No prediction made (no sample ran): the plate has its readings alone,
  // and they stand in the frame the curves would have had.
  const std::vector<Reading> readings = {{1, 10.0f, 0.1f, {}}, {1, 200.0f, 2.0f, {}}};
  PlateSummary plate;
  plate.point = 1;
  ProblemData data;
  data.control.unitSystem = 1;
  const Predictions none;
  const FitPlateDrawing plain = fitPlateDrawing(data, readings, plate, none, std::nullopt);
  EXPECT_TRUE(plain.fitted.empty());
  EXPECT_EQ(plain.readingTimes, (std::vector<double>{10.0, 200.0}));
  EXPECT_EQ(plain.timeAxis.high, 300.0);
  const FitPlateDrawing surcharged = fitPlateDrawing(data, readings, plate, none, 400.0f);
  EXPECT_EQ(surcharged.timeAxis.high, 480.0);
}

TEST(FitDrawing, TheSettlementAxisHoldsEverythingDrawnButAFarAsaokaFinal) {
  FitPlateDrawing drawing;
  drawing.readings = {0.5, 2.0, -0.2};
  drawing.fitted = {0.4, 2.1};
  // The NaN must be skipped: a NaN limit would fail both comparisons below.
  drawing.bandHigh = {0.6, 2.4, std::numeric_limits<double>::quiet_NaN()};
  drawing.asaokaUltimate = 3.0;
  AxisRange range = settlementRange(drawing);
  EXPECT_LT(range.low, -0.2);
  EXPECT_GT(range.high, 3.0);
  // A final far beyond the readings (a line nearly parallel to 45°) does
  // not squash them into a corner.
  drawing.asaokaUltimate = 80.0;
  range = settlementRange(drawing);
  // Twice the largest drawn (2.4), and a twentieth of the range beyond.
  EXPECT_DOUBLE_EQ(range.high, 4.8 + 0.05 * (4.8 + 0.2));
}

TEST(FitDrawing, AsaokasPictureTakesTheSeriesInPairsAndSaysWhenNotToTrustIt) {
  PlateSummary plate;
  plate.point = 7;
  plate.asaoka.series = {1.0, 1.5, 1.75};
  plate.asaoka.interval = 10.0;
  // The series lies exactly on this line: 1 + 0.5 x 1.0 = 1.5 and 1 + 0.5 x 1.5 = 1.75. It meets
  // the 45° line at 1 / (1 - 0.5) = 2, the ultimate.
  plate.asaoka.beta0 = 1.0;
  plate.asaoka.beta1 = 0.5;
  plate.asaoka.ultimate = 2.0;
  plate.asaoka.fewIntervals = true;
  ProblemData data;
  data.control.unitSystem = 1;
  const AsaokaDrawing drawing = asaokaDrawing(data, plate);
  EXPECT_EQ(drawing.previous, (std::vector<double>{1.0, 1.5}));
  EXPECT_EQ(drawing.next, (std::vector<double>{1.5, 1.75}));
  EXPECT_LT(drawing.axis.low, 1.0);
  EXPECT_GT(drawing.axis.high, 2.0);
  // Stops the test here on a wrong count, since notes[1] is read next.
  ASSERT_EQ(drawing.notes.size(), 2u);
  EXPECT_NE(drawing.notes[1].find("fewer than 4 intervals"), std::string::npos);
}

}  // namespace
}  // namespace fsa
