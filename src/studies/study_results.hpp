/// \brief What a study computed: the value every sample gave every variable
/// and the total settlement of every point in every sample.
#pragma once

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
  std::vector<SampleEnd> ends;        ///< ends[j]
  std::vector<std::string> endTexts;  ///< endTexts[j]: why it did not end normally; "" if it did

  float value(std::uint64_t sample, std::size_t variable) const {
    return values[(sample - firstSample) * variableCount + variable];
  }
  float pointSettlement(std::uint64_t sample, std::int32_t point) const {
    return settlement[(sample - firstSample) * static_cast<std::uint64_t>(pointCount) +
                      static_cast<std::uint64_t>(point - 1)];
  }
};

}  // namespace fsa
