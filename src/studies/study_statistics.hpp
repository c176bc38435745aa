/// \brief The statistics of a study: per point, per neighbouring pair and per
/// variable, each computed from every sample that ended normally, in sample
/// order, so that no result depends on the threads that ran the samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/problem_data.hpp"
#include "settlement/angular_distortion.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"

namespace fsa {

/// One settlement point over the samples that ended normally.
struct PointStatistics {
  std::int32_t position = 0;  ///< 1..NP
  std::int32_t pointNo = 0;
  double mean = 0.0;
  double sd = 0.0;  ///< sample standard deviation (n - 1); 0 with one sample
  double p5 = 0.0;
  double p50 = 0.0;
  double p95 = 0.0;
  double min = 0.0;
  double max = 0.0;
  /// exceedance[i]: the share of samples whose settlement is above limits[i].
  std::vector<double> exceedance;
  /// spearman[v]: the rank correlation of variable v's values with this
  /// point's settlement (tied values share their average rank); none where
  /// either does not vary.
  std::vector<std::optional<double>> spearman;
};

/// One neighbouring pair of points (the plan's pairs, each point to its
/// three nearest) over the samples that ended normally.
struct PairStatistics {
  std::int32_t first = 0;  ///< positions
  std::int32_t second = 0;
  double distance = 0.0;
  /// The share of samples in each category, indexed by DistortionCategory
  /// (none .. undefined). Each sample's β is the one a normal run would find
  /// for these settlements (settledPair).
  std::array<double, 6> categoryShare{};
};

/// One time quantity of one point (its t90, its settlement at a time, ...)
/// over the samples of the statistics in which it has a value.
struct TimeStatistics {
  std::int32_t position = 0;  ///< 1..NP
  std::int32_t pointNo = 0;
  std::size_t quantity = 0;  ///< into StudyStatistics::timeQuantities
  /// How many samples give it a value: a point that does not settle has no
  /// t50, one the surcharge never outlasts no removal time.
  std::uint64_t count = 0;
  /// As PointStatistics, over those samples; NaN where count is 0.
  double mean = 0.0;
  double sd = 0.0;
  double p5 = 0.0;
  double p50 = 0.0;
  double p95 = 0.0;
  double min = 0.0;
  double max = 0.0;
};

/// How many points the pictures show when the study file names none.
inline constexpr std::size_t kDefaultChosenPoints = 4;

struct StudyStatistics {
  /// Ended normally with a finite settlement at every point: the samples
  /// every statistic is taken over, its one denominator.
  std::uint64_t normalSamples = 0;
  std::uint64_t dataConditionSamples = 0;
  std::uint64_t refusedSamples = 0;
  /// Ran to a normal end, as the deck would, but with a settlement that is
  /// not finite at some point (an extreme draw, a unit weight near zero):
  /// counted apart and left out of every statistic alike.
  std::uint64_t nonFiniteSamples = 0;
  std::vector<std::uint64_t> nonFiniteSampleNumbers;  ///< in sample order
  std::vector<std::int32_t> nonFinitePoints;          ///< positions, ascending
  std::vector<PointStatistics> points;                ///< points[p-1], every point of the deck
  std::vector<PairStatistics> pairs;  ///< in the order nearestNeighbourPairs gives them
  /// The points the pictures show: those the study file names, in its
  /// order, or else the 4 largest mean settlements, largest first (equal
  /// means by position; a mean that is not a number after every other).
  std::vector<std::int32_t> chosenPoints;  ///< positions
  /// With a time file: the quantities reported of every point, and their
  /// statistics point by point, each point's in the order of the
  /// quantities; empty without one (and, like points, without a sample).
  std::vector<TimeQuantity> timeQuantities;
  std::vector<TimeStatistics> time;
};

/// The statistics of `results`. `base` is the deck as read (its points'
/// places; they do not vary). A percentile is read off the sorted
/// settlements by linear interpolation between order statistics (the
/// position (n - 1) q from the smallest, counted from 0).
///
/// Only the samples of sampleInStatistics enter: every statistic is finite
/// and shares one denominator, normalSamples. Without such a sample there
/// is nothing to describe: only the counts are set, and points, pairs and
/// chosenPoints are empty. A variable whose value is not a number in some
/// sample has no rank correlation.
StudyStatistics studyStatistics(const ProblemData& base, const StudyInput& study,
                                const StudyResults& results);

/// Every sample of the study, however it ended.
inline std::uint64_t studySampleCount(const StudyStatistics& statistics) {
  return statistics.normalSamples + statistics.dataConditionSamples + statistics.refusedSamples +
         statistics.nonFiniteSamples;
}

/// Whether sample k enters the statistics: it ended normally and every
/// point's settlement in it is finite.
bool sampleInStatistics(const StudyResults& results, std::uint64_t sample);

/// Whether sample k ended normally but some point's settlement is not finite.
bool sampleNotFinite(const StudyResults& results, std::uint64_t sample);

}  // namespace fsa
