#include "fit/least_squares.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_file.hpp"
#include "time/time_file.hpp"

namespace fsa {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kWarehouse = std::string(FSA_EXAMPLES) + "/warehouse-us/";

FitParameter parameter(const std::string& item) {
  std::string why;
  FitParameter fitted;
  fitted.variable = *studyItemNamed(item, {}, why);
  return fitted;
}

/// The warehouse's time file with the stockpile pad as a surcharge, its
/// [area.4] table opened by `pad` and its [area.5] by `silo`.
std::string surchargeTime(const std::string& pad, const std::string& silo = "") {
  std::string text = fileText(kWarehouse + "time-surcharge.toml");
  text.replace(text.find("[area.4]\n"), 9, "[area.4]\n" + pad);
  text.replace(text.find("[area.5]\n"), 9, "[area.5]\n" + silo);
  return text;
}

/// The warehouse's deck (or a fixture beside it) and time file, with the
/// readings its points 1, 3 and 5 give every 15 days from 15 to 360 with
/// the true values, plus noise of `noise` inches from `seed`.
struct Site {
  StudyDeck deck;
  TimeInput time;
  std::vector<FitParameter> parameters;
  std::vector<Reading> readings;

  Site(const std::string& deckPath, std::vector<std::string> items, const std::vector<float>& truth,
       double noise = 0.0, std::uint64_t seed = 0,
       const std::string& timeText = fileText(kWarehouse + "time.toml"))
      : deck(prepareStudyDeck(fileText(deckPath), deckPath)),
        time(parseTimeFile(timeText, "time.toml")) {
    for (const std::string& item : items) parameters.push_back(parameter(item));
    std::vector<Reading> plan;
    for (int32_t point : {1, 3, 5}) {
      for (int day = 15; day <= 360; day += 15) plan.push_back({point, float(day), 0.0f, {}});
    }
    FitModel model(*deck.data, time, parameters, readingTimes(plan));
    const std::vector<float> exact =
        settlementAtReadings(*deck.data, *model.evaluate(truth, nullptr), plan);
    std::mt19937_64 random(seed);
    for (std::size_t i = 0; i < plan.size(); ++i) {
      // Box and Muller's normal deviate, the same on every standard library.
      const double u1 = (static_cast<double>(random() >> 11) + 0.5) / 9007199254740992.0;
      const double u2 = (static_cast<double>(random() >> 11) + 0.5) / 9007199254740992.0;
      const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
      plan[i].settlement = static_cast<float>(exact[i] + noise * z);
    }
    readings = plan;
  }

  FitResult fit(const std::vector<float>& start) {
    FitModel model(*deck.data, time, parameters, readingTimes(readings));
    return fitReadings(model, *deck.data, readings, parameters, start, std::nullopt, "fit.toml");
  }
};

TEST(LeastSquares, RecoversTheValuesNoiselessReadingsWereMadeWith) {
  // The soft clay's curve and cv, each started well away.
  Site site(kWarehouse + "deck.dat", {"curve.2.strain_factor", "time.layer.2.cv"}, {1.0f, 0.08f});
  const FitResult result = site.fit({1.3f, 0.3f});
  ASSERT_EQ(result.values.size(), 2u);
  EXPECT_NEAR(result.values[0].value, 1.0, 1e-6);
  EXPECT_NEAR(result.values[1].value, 0.08, 0.08e-6);
  for (const FittedValue& value : result.values) {
    EXPECT_TRUE(value.identifiable) << value.item;
    EXPECT_TRUE(value.logSpace) << value.item;
    EXPECT_LE(value.lower95, value.value);
    EXPECT_GE(value.upper95, value.value);
  }
  EXPECT_EQ(result.values[0].start, 1.3f);
  EXPECT_EQ(result.values[1].start, 0.3f);
  EXPECT_LT(result.rms, 1e-5);
  EXPECT_GT(result.rSquared, 0.999999);
  // The reported fit is the time code's own at the rounded values.
  FitModel model(*site.deck.data, site.time, site.parameters, readingTimes(site.readings));
  const std::vector<float> again = settlementAtReadings(
      *site.deck.data,
      *model.evaluate(std::vector<float>{result.values[0].value, result.values[1].value}, nullptr),
      site.readings);
  EXPECT_EQ(again, result.fitted);
}

TEST(LeastSquares, NamesAnItemNoPlateFeelsAsNotIdentifiable) {
  // Curve 5 is in the deck, but no layer takes it.
  Site site(std::string(FSA_TEST_DATA) + "/fit/unused-curve.dat",
            {"curve.5.strain_factor", "curve.2.strain_factor"}, {1.0f, 1.2f});
  const FitResult result = site.fit({1.5f, 1.0f});
  ASSERT_EQ(result.values.size(), 2u);
  EXPECT_FALSE(result.values[0].identifiable);
  EXPECT_EQ(result.values[0].value, 1.5f);
  EXPECT_TRUE(std::isnan(result.values[0].standardError));
  EXPECT_TRUE(std::isnan(result.values[0].lower95));
  EXPECT_TRUE(result.values[1].identifiable);
  EXPECT_NEAR(result.values[1].value, 1.2, 1.2e-6);
  EXPECT_TRUE(std::isnan(result.correlation[1]));
  EXPECT_EQ(result.correlation[3], 1.0);
}

TEST(LeastSquares, DerivativesStayWhereTheModelRuns) {
  // The pad's surcharge placed from day 0: the fit of its start steps
  // towards -0.0001 unless its difference is one-sided at 0, and an upper
  // bound nearer than the step leaves room for no step at all on a side.
  // Readings with a levelling's noise, so that the value has a spread.
  struct Case {
    std::string name;
    std::optional<float> upper;
  };
  const std::vector<Case> cases = {{"a start at 0", std::nullopt},
                                   {"a start at 0 bounded below the step", 5e-5f}};
  for (const Case& c : cases) {
    Site site(kWarehouse + "deck.dat", {"time.area.4.start"}, {0.0f}, 0.01, 5,
              surchargeTime("start = 0\n"));
    site.parameters[0].upper = c.upper;
    const FitResult result = site.fit({0.0f});
    ASSERT_EQ(result.values.size(), 1u) << c.name;
    const FittedValue& value = result.values[0];
    EXPECT_GE(value.value, 0.0f) << c.name;
    EXPECT_LE(value.value, c.upper.value_or(value.value)) << c.name;
    EXPECT_LT(result.rms, 0.02) << c.name;
    EXPECT_TRUE(value.identifiable) << c.name;
    EXPECT_GT(value.standardError, 0.0) << c.name;
  }
}

TEST(LeastSquares, AStepTheModelRefusesOnBothSidesEndsAtTheItem) {
  // Two loads taken off together: a time file holds one removal time, so
  // the pad's removal cannot move without the silo's.
  Site site(kWarehouse + "deck.dat", {"time.area.4.removed"}, {400.0f}, 0.0, 0,
            surchargeTime("", "removed = 400\n"));
  site.parameters[0].variable.where = {4, 9};
  try {
    site.fit({400.0f});
    FAIL() << "the fit ran";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.file, "fit.toml");
    EXPECT_EQ(end.item, "vary");
    EXPECT_EQ(
        end.message.rfind("fit.toml:4:9: the model does not run at time.area.4.removed = ", 0), 0u)
        << end.message;
    EXPECT_NE(end.message.find("a step of the fit's derivative from 400: a time file takes one "
                               "removal time"),
              std::string::npos)
        << end.message;
  }
}

TEST(LeastSquares, NoisyReadingsKeepTheTrueValuesInsideTheIntervals) {
  for (const std::uint64_t seed : {3u, 11u, 29u}) {
    Site site(kWarehouse + "deck.dat", {"curve.2.strain_factor", "curve.3.strain_factor"},
              {0.85f, 1.15f}, 0.03, seed);
    const FitResult result = site.fit({1.0f, 1.0f});
    const std::vector<double> truth = {0.85, 1.15};
    for (std::size_t j = 0; j < 2; ++j) {
      const FittedValue& value = result.values[j];
      EXPECT_TRUE(value.identifiable);
      EXPECT_GT(value.standardError, 0.0);
      EXPECT_LT(value.lower95, truth[j]) << "seed " << seed << " " << value.item;
      EXPECT_GT(value.upper95, truth[j]) << "seed " << seed << " " << value.item;
    }
    EXPECT_NEAR(result.residualSd, 0.03, 0.015) << "seed " << seed;
    EXPECT_LT(std::fabs(result.correlation[1]), 1.0);
  }
}

}  // namespace
}  // namespace fsa
