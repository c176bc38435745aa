#include "fit/asaoka.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "time/consolidation.hpp"

namespace fsa {
namespace {

// Asaoka, A. (1978), "Observational procedure of settlement prediction",
// Soils and Foundations 18(4): once the first term of Terzaghi's series
// carries the settlement, readings at a constant interval dt lie on
// S_i = b0 + b1 S_(i-1) with b1 = exp(-pi^2 cv dt / (4 Hdr^2)); for the
// readings below, exp(-pi^2 * 2 * 0.1 / (4 * 25)) = 0.980454, worked by hand.
//
// One clay layer drained at both faces, Hdr 5 m, cv 2 m²/yr, final
// settlement 1000 mm, read every 0.1 year while its degree goes from
// `from` to `to`.
struct TerzaghiReadings {
  std::vector<double> times;
  std::vector<double> settlements;

  TerzaghiReadings(double from, double to) {
    const double hdr = 5.0;
    const double cv = 2.0;
    const double start = timeFactorForDegree(from) * hdr * hdr / cv;
    const double end = timeFactorForDegree(to) * hdr * hdr / cv;
    for (double t = start; t <= end + 1e-9; t += 0.1) {
      times.push_back(t);
      settlements.push_back(1000.0 * averageDegree(cv * t / (hdr * hdr)));
    }
  }
};

const double kBeta1 = std::exp(-std::numbers::pi * std::numbers::pi * 2.0 * 0.1 / (4.0 * 25.0));

TEST(Asaoka, FindsTheFinalSettlementOfLateTerzaghiReadings) {
  const TerzaghiReadings late(0.6, 0.9);
  const AsaokaResult result = asaoka(late.times, late.settlements, 0.1, 5.0);
  EXPECT_NEAR(kBeta1, 0.980454, 1e-6);
  EXPECT_NEAR(result.beta1, 0.980454, 1e-4);
  ASSERT_TRUE(result.ultimate.has_value());
  EXPECT_NEAR(*result.ultimate, 1000.0, 1.0);
  EXPECT_NEAR(*result.degreeNow, late.settlements.back() / 1000.0, 1e-3);
  ASSERT_TRUE(result.impliedCv.has_value());
  EXPECT_NEAR(*result.impliedCv, 2.0, 0.01);
  EXPECT_FALSE(result.noLimit);
  EXPECT_FALSE(result.fewIntervals);
}

TEST(Asaoka, EarlyReadingsGiveAFinalSettlementAboutAnEighthLow) {
  const TerzaghiReadings early(0.3, 0.6);
  const AsaokaResult result = asaoka(early.times, early.settlements, 0.1, std::nullopt);
  ASSERT_TRUE(result.ultimate.has_value());
  EXPECT_LT(result.beta1, kBeta1);
  EXPECT_NEAR(*result.ultimate / 1000.0, 0.87, 0.03);
  EXPECT_FALSE(result.impliedCv.has_value());
}

TEST(Asaoka, FlagsReadingsThatHeadForNoLimitAndTooFewIntervals) {
  // Settling faster and faster (a load still coming on): no limit.
  const std::vector<double> times = {1, 2, 3, 4, 5, 6};
  const std::vector<double> speeding = {1, 2.1, 3.3, 4.6, 6.0, 7.5};
  const AsaokaResult growing = asaoka(times, speeding, std::nullopt, 5.0);
  EXPECT_GE(growing.beta1, 1.0);
  EXPECT_TRUE(growing.noLimit);
  EXPECT_FALSE(growing.ultimate.has_value());
  EXPECT_FALSE(growing.impliedCv.has_value());
  // Three intervals of 2 over the readings' five units of time.
  const std::vector<double> slowing = {1, 1.8, 2.4, 2.8, 3.0, 3.1};
  const AsaokaResult few = asaoka(times, slowing, 1.6, std::nullopt);
  EXPECT_TRUE(few.fewIntervals);
  EXPECT_EQ(few.series.size(), 4u);
  EXPECT_DOUBLE_EQ(few.series[1], 1.8 + 0.6 * 0.6);
  const AsaokaResult enough = asaoka(times, slowing, std::nullopt, std::nullopt);
  EXPECT_FALSE(enough.fewIntervals);
  EXPECT_EQ(enough.interval, 1.0);
  EXPECT_NEAR(*enough.ultimate, 3.1, 0.5);
}

TEST(Asaoka, AnIntervalCuttingTheReadingsTooFineMakesNoSeries) {
  // Late Terzaghi readings over about 4.6 years: the series grows with the
  // span over the interval, so beyond kMostAsaokaIntervals no line is
  // drawn rather than a series of that size made (or, for an interval so
  // short that the count is beyond any size, a count cast out of range).
  const TerzaghiReadings late(0.6, 0.9);
  const double span = late.times.back() - late.times.front();
  for (const double interval :
       {span / (kMostAsaokaIntervals * 1.5), span / (kMostAsaokaIntervals * 4.0), 1e-30}) {
    const AsaokaResult result = asaoka(late.times, late.settlements, interval, std::nullopt);
    EXPECT_TRUE(result.series.empty()) << interval;
    EXPECT_TRUE(result.fewIntervals) << interval;
    EXPECT_FALSE(result.ultimate.has_value()) << interval;
  }
  // At the limit the series is made, one value per interval and the first.
  const AsaokaResult most =
      asaoka(late.times, late.settlements, span / kMostAsaokaIntervals, std::nullopt);
  EXPECT_EQ(most.series.size(), static_cast<std::size_t>(kMostAsaokaIntervals) + 1);
  EXPECT_TRUE(most.ultimate.has_value());
}

}  // namespace
}  // namespace fsa
