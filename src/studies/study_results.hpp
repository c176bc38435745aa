/// \brief What a study computed: the value every sample gave every variable
/// and the total settlement of every point in every sample.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fsa {

/// How a sample's run ended. A sample that the data stops (a loaded area
/// moved off a layer boundary, a curve pressure that is not above zero) or
/// that cannot run (sublayers beyond the tables) is counted and left out of
/// the statistics; it never ends the study.
enum class SampleEnd : std::uint8_t { normal, dataCondition, refused };

/// What a study with a time file reports of every point beside its final
/// settlement: the times to 50 % and 90 % of its primary settlement, its
/// settlement at each of the study's at_times and, when the time file takes
/// a surcharge off, the earliest time at which it may come off.
enum class TimeQuantityKind : std::uint8_t { t50, t90, settlementAt, removalTime };

struct TimeQuantity {
  TimeQuantityKind kind = TimeQuantityKind::t50;
  float at = 0.0f;  ///< settlementAt: the time
};

/// The samples firstSample..firstSample+sampleCount-1 of a study: the whole
/// study (firstSample 1), or the block one process of a cluster ran.
/// Below, j = k - firstSample is sample k's place in the block.
struct StudyResults {
  std::int32_t pointCount = 0;    ///< NP of the deck
  std::uint64_t firstSample = 1;  ///< the first sample held
  std::uint64_t sampleCount = 0;  ///< how many samples are held
  std::size_t variableCount = 0;
  /// values[j*variableCount + v]: the deck value sample k gave variable v,
  /// as stored (the nearest float to the drawn value).
  std::vector<float> values;
  /// settlement[j*pointCount + (p-1)]: the total settlement of point p
  /// (position 1..NP) in sample k, inches or mm; 0 for a sample that did
  /// not end normally.
  std::vector<float> settlement;
  /// With a time file: the quantities reported of every point, in order,
  /// and timeValues[(j*pointCount + (p-1))*timeQuantities.size() + q] their
  /// values (times in the time file's unit, settlements in inches or mm);
  /// NaN where a point has none (no settlement, a surcharge it never
  /// outlasts) and in a sample that did not end normally. Both empty
  /// without a time file.
  std::vector<TimeQuantity> timeQuantities;
  std::vector<float> timeValues;
  std::vector<SampleEnd> ends;        ///< ends[j]
  std::vector<std::string> endTexts;  ///< endTexts[j]: why it did not end normally; "" if it did

  float value(std::uint64_t sample, std::size_t variable) const {
    return values[(sample - firstSample) * variableCount + variable];
  }
  float timeValue(std::uint64_t sample, std::int32_t point, std::size_t quantity) const {
    const std::uint64_t row = (sample - firstSample) * static_cast<std::uint64_t>(pointCount) +
                              static_cast<std::uint64_t>(point - 1);
    return timeValues[row * timeQuantities.size() + quantity];
  }
  float pointSettlement(std::uint64_t sample, std::int32_t point) const {
    return settlement[(sample - firstSample) * static_cast<std::uint64_t>(pointCount) +
                      static_cast<std::uint64_t>(point - 1)];
  }
};

}  // namespace fsa
