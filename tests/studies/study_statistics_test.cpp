// The statistics of a study against samples made by hand, whose mean,
// spread, percentiles, shares and rank correlations can be worked out on
// paper; and the category shares against a normal run's categories.
#include "studies/study_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settlement/angular_distortion.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

/// The warehouse example: six points on a plan, U.S. units.
const ProblemData& warehouse() {
  static const std::unique_ptr<MemoryRun> run = testing_support::computedRun(
      testing_support::deckText(FSA_EXAMPLES "/warehouse-us/deck.dat"));
  return *run->data;
}

struct Sample {
  std::vector<float> values;      ///< one per variable
  std::vector<float> settlement;  ///< from point 1; the points after them settle 1.0
  SampleEnd end = SampleEnd::normal;
};

StudyResults resultsOf(const ProblemData& base, std::size_t variableCount,
                       const std::vector<Sample>& samples) {
  StudyResults results;
  results.pointCount = base.control.pointCount;
  results.sampleCount = samples.size();
  results.variableCount = variableCount;
  for (const Sample& sample : samples) {
    results.values.insert(results.values.end(), sample.values.begin(), sample.values.end());
    for (int32_t p = 1; p <= results.pointCount; ++p) {
      const auto i = static_cast<std::size_t>(p - 1);
      results.settlement.push_back(i < sample.settlement.size() ? sample.settlement[i] : 1.0f);
    }
    results.ends.push_back(sample.end);
    results.endTexts.push_back(sample.end == SampleEnd::normal ? "" : "stopped");
  }
  return results;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(StudyStatistics, PointStatisticsLeaveOutSamplesThatDidNotEndNormally) {
  const ProblemData& base = warehouse();
  StudyInput study;
  study.limits = {1.5f, 4.0f};
  // Point 1 settles 3, 1, 4, 1.5, 5 in the normal samples; the two others
  // would move every statistic if they were counted.
  const StudyResults results = resultsOf(base, 1,
                                         {{{0.0f}, {3.0f}},
                                          {{0.0f}, {1.0f}},
                                          {{0.0f}, {100.0f}, SampleEnd::dataCondition},
                                          {{0.0f}, {4.0f}},
                                          {{0.0f}, {1.5f}},
                                          {{0.0f}, {-50.0f}, SampleEnd::refused},
                                          {{0.0f}, {5.0f}}});
  const StudyStatistics statistics = studyStatistics(base, study, results);
  EXPECT_EQ(statistics.normalSamples, 5u);
  EXPECT_EQ(statistics.dataConditionSamples, 1u);
  EXPECT_EQ(statistics.refusedSamples, 1u);
  ASSERT_EQ(statistics.points.size(), 6u);

  const PointStatistics& point = statistics.points[0];
  EXPECT_EQ(point.position, 1);
  EXPECT_EQ(point.pointNo, base.points[1].pointNo);
  EXPECT_DOUBLE_EQ(point.mean, 2.9);
  // Squared deviations 0.01 + 3.61 + 1.21 + 1.96 + 4.41 = 11.2 over n - 1 = 4.
  EXPECT_DOUBLE_EQ(point.sd, std::sqrt(2.8));
  // Sorted 1, 1.5, 3, 4, 5: p5 at 0.2 (between 1 and 1.5), p95 at 3.8.
  EXPECT_DOUBLE_EQ(point.p5, 1.1);
  EXPECT_DOUBLE_EQ(point.p50, 3.0);
  EXPECT_DOUBLE_EQ(point.p95, 4.8);
  EXPECT_EQ(point.min, 1.0);
  EXPECT_EQ(point.max, 5.0);
  // Strictly above: the sample at 1.5 does not exceed 1.5, nor 4 exceed 4.
  EXPECT_EQ(point.exceedance, (std::vector<double>{0.6, 0.2}));

  // A point that settles alike in every sample: no spread, and percentiles
  // that are its value, not an interpolation past the ends.
  const PointStatistics& flat = statistics.points[5];
  EXPECT_EQ(flat.mean, 1.0);
  EXPECT_EQ(flat.sd, 0.0);
  EXPECT_EQ(flat.p5, 1.0);
  EXPECT_EQ(flat.p95, 1.0);
  EXPECT_EQ(flat.exceedance, (std::vector<double>{0.0, 0.0}));
}

TEST(StudyStatistics, OneNormalSampleHasNoSpread) {
  const ProblemData& base = warehouse();
  const StudyResults results =
      resultsOf(base, 1, {{{2.0f}, {0.25f}}, {{3.0f}, {9.0f}, SampleEnd::dataCondition}});
  const StudyStatistics statistics = studyStatistics(base, StudyInput{}, results);
  const PointStatistics& point = statistics.points[0];
  EXPECT_EQ(point.mean, 0.25);
  EXPECT_EQ(point.sd, 0.0);
  EXPECT_EQ(point.p5, 0.25);
  EXPECT_EQ(point.p95, 0.25);
  EXPECT_FALSE(point.spearman[0].has_value());
}

TEST(StudyStatistics, RankCorrelation) {
  struct Case {
    const char* what;
    std::vector<float> values;
    std::vector<float> settlement;
    std::optional<double> expected;
  };
  // Ranks 1, 2.5, 2.5, 4 against 1, 3, 2, 4: deviations from 2.5 give
  // 4.5 / sqrt(4.5 * 5); ranking the tie 2, 3 instead would give 0.8.
  const double tied = 4.5 / std::sqrt(22.5);
  const std::vector<Case> cases = {
      {"a monotone curve", {1, 2, 3, 4, 5}, {0.1f, 0.4f, 0.9f, 1.6f, 2.5f}, 1.0},
      {"a falling one", {1, 2, 3, 4, 5}, {10, 8, 3, 2, 1}, -1.0},
      {"unordered samples", {4, 1, 5, 3, 2}, {16, 1, 25, 9, 4}, 1.0},
      {"ties share their rank", {1, 2, 2, 3}, {1, 3, 2, 4}, tied},
      {"the tie on the settlement side", {1, 3, 2, 4}, {1, 2, 2, 3}, tied},
      {"a value that does not vary", {7, 7, 7, 7}, {1, 2, 3, 4}, std::nullopt},
      {"a settlement that does not vary", {1, 2, 3, 4}, {2, 2, 2, 2}, std::nullopt},
      {"a value that is not a number", {1, kNaN, 3, 4}, {1, 2, 3, 4}, std::nullopt},
  };
  const ProblemData& base = warehouse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Sample> samples;
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      samples.push_back({{c.values[k]}, {c.settlement[k]}});
      // A stopped sample between, which would break every order here.
      samples.push_back({{c.values[k] - 100.0f}, {1000.0f}, SampleEnd::dataCondition});
    }
    const StudyStatistics statistics =
        studyStatistics(base, StudyInput{}, resultsOf(base, 1, samples));
    const std::optional<double> r = statistics.points[0].spearman.at(0);
    ASSERT_EQ(r.has_value(), c.expected.has_value());
    if (r) {
      EXPECT_DOUBLE_EQ(*r, *c.expected);
    }
    // The points after the first settle 1.0 in every sample.
    EXPECT_FALSE(statistics.points[1].spearman.at(0).has_value());
  }
}

TEST(StudyStatistics, SamplesWithSettlementsThatAreNotFiniteAreCountedApart) {
  // Samples 2 and 4 run to a normal end with a settlement that is not
  // finite at point 3 or 5; every statistic of every point and pair is of
  // samples 1, 3 and 5 alone, which settle 1, 3 and 2 at point 1.
  const ProblemData& base = warehouse();
  StudyInput study;
  study.limits = {1.5f, 2.5f};
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const StudyResults results = resultsOf(base, 1,
                                         {{{1.0f}, {1.0f, 1.0f, 1.0f}},
                                          {{2.0f}, {9.0f, 1.0f, kNaN}},
                                          {{3.0f}, {3.0f, 1.0f, 1.0f}},
                                          {{4.0f}, {9.0f, 1.0f, 1.0f, 1.0f, -kInfinity}},
                                          {{5.0f}, {2.0f, 1.0f, 1.0f}},
                                          {{6.0f}, {}, SampleEnd::dataCondition}});
  const StudyStatistics statistics = studyStatistics(base, study, results);
  EXPECT_EQ(statistics.normalSamples, 3u);
  EXPECT_EQ(statistics.nonFiniteSamples, 2u);
  EXPECT_EQ(statistics.dataConditionSamples, 1u);
  EXPECT_EQ(studySampleCount(statistics), 6u);
  EXPECT_EQ(statistics.nonFiniteSampleNumbers, (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(statistics.nonFinitePoints, (std::vector<std::int32_t>{3, 5}));
  EXPECT_TRUE(sampleNotFinite(results, 2));
  EXPECT_FALSE(sampleInStatistics(results, 2));
  EXPECT_TRUE(sampleInStatistics(results, 3));
  EXPECT_FALSE(sampleNotFinite(results, 6));

  const PointStatistics& first = statistics.points[0];
  EXPECT_EQ(first.mean, 2.0);
  EXPECT_EQ(first.sd, 1.0);
  EXPECT_EQ(first.p50, 2.0);
  EXPECT_EQ(first.min, 1.0);
  EXPECT_EQ(first.max, 3.0);
  EXPECT_EQ(first.exceedance, (std::vector<double>{2.0 / 3.0, 1.0 / 3.0}));
  ASSERT_TRUE(first.spearman[0].has_value());
  EXPECT_EQ(*first.spearman[0], 0.5);
  for (const PointStatistics& point : statistics.points) {
    for (const double value :
         {point.mean, point.sd, point.p5, point.p50, point.p95, point.min, point.max}) {
      EXPECT_TRUE(std::isfinite(value)) << "point " << point.position;
    }
    for (const double share : point.exceedance) EXPECT_TRUE(std::isfinite(share));
  }
  // One denominator: the shares of every pair add up to one.
  ASSERT_FALSE(statistics.pairs.empty());
  for (const PairStatistics& pair : statistics.pairs) {
    double sum = 0.0;
    for (const double share : pair.categoryShare) sum += share;
    EXPECT_DOUBLE_EQ(sum, 1.0) << pair.first << "-" << pair.second;
  }
}

TEST(StudyStatistics, NoNormalSampleGivesCountsOnly) {
  const ProblemData& base = warehouse();
  StudyInput study;
  study.limits = {1.0f};
  study.points = {{base.points[2].pointNo, {}}};
  const StudyResults results = resultsOf(base, 2,
                                         {{{1.0f, 2.0f}, {}, SampleEnd::dataCondition},
                                          {{1.0f, 2.0f}, {}, SampleEnd::refused},
                                          {{1.0f, 2.0f}, {}, SampleEnd::dataCondition}});
  const StudyStatistics statistics = studyStatistics(base, study, results);
  EXPECT_EQ(statistics.normalSamples, 0u);
  EXPECT_EQ(statistics.dataConditionSamples, 2u);
  EXPECT_EQ(statistics.refusedSamples, 1u);
  EXPECT_TRUE(statistics.points.empty());
  EXPECT_TRUE(statistics.pairs.empty());
  EXPECT_TRUE(statistics.chosenPoints.empty());
}

TEST(StudyStatistics, ChosenPoints) {
  const ProblemData& base = warehouse();
  // Means 1, 5, 3, 5, 0, 4: the two fives in position order, then 4 and 3.
  const StudyResults results = resultsOf(
      base, 1, {{{1.0f}, {0.5f, 6.0f, 3.0f, 4.0f, 0.0f, 4.0f}}, {{2.0f}, {1.5f, 4, 3, 6, 0, 4}}});
  EXPECT_EQ(studyStatistics(base, StudyInput{}, results).chosenPoints,
            (std::vector<int32_t>{2, 4, 6, 3}));

  StudyInput named;
  named.points = {{base.points[5].pointNo, {}}, {base.points[1].pointNo, {}}};
  EXPECT_EQ(studyStatistics(base, named, results).chosenPoints, (std::vector<int32_t>{5, 1}));
}

TEST(StudyStatistics, CategorySharesFollowTheRunsCategories) {
  const ProblemData& base = warehouse();
  const std::vector<PointPair> runPairs = nearestNeighbourPairs(base);
  const bool someDamage = std::any_of(runPairs.begin(), runPairs.end(), [](const PointPair& pair) {
    return pair.category != DistortionCategory::none;
  });
  ASSERT_TRUE(someDamage) << "the deck shows no category but none";

  const int32_t np = base.control.pointCount;
  std::vector<float> asRun;
  for (int32_t p = 1; p <= np; ++p) asRun.push_back(base.totalSettlement[p]);
  // Metres apart in settlement over a plan of tens of feet: every pair far
  // beyond 1/150.
  std::vector<float> torn;
  for (int32_t p = 1; p <= np; ++p) torn.push_back(static_cast<float>(p) * 1000.0f);
  // The base deck's settlements, the torn plan, and a stopped sample whose
  // uniform settlement would count as none.
  const StudyResults results = resultsOf(
      base, 1,
      {{{1.0f}, asRun},
       {{2.0f}, torn},
       {{3.0f}, std::vector<float>(static_cast<std::size_t>(np), 1.0f), SampleEnd::dataCondition}});
  const StudyStatistics statistics = studyStatistics(base, StudyInput{}, results);
  ASSERT_EQ(statistics.pairs.size(), runPairs.size());
  for (std::size_t i = 0; i < runPairs.size(); ++i) {
    const PairStatistics& pair = statistics.pairs[i];
    SCOPED_TRACE(std::to_string(pair.first) + "-" + std::to_string(pair.second));
    EXPECT_EQ(pair.first, runPairs[i].first);
    EXPECT_EQ(pair.second, runPairs[i].second);
    EXPECT_EQ(pair.distance, runPairs[i].distance);
    std::array<double, 6> expected{};
    expected[static_cast<std::size_t>(runPairs[i].category)] += 0.5;
    expected[static_cast<std::size_t>(DistortionCategory::structural)] += 0.5;
    EXPECT_EQ(pair.categoryShare, expected);
  }
}

}  // namespace
}  // namespace fsa
