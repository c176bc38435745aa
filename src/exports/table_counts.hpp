/// \brief The counts of the problem data's tables, as far as the tables reach.
///
/// A run that ends normally never holds a count beyond its table's capacity;
/// the exports clamp anyway, so that no data they are given makes them read
/// past the end of a table.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/problem_data.hpp"

namespace fsa {

inline int32_t usedLayers(const ProblemData& data) {
  return std::clamp(data.control.layerCount, 0, kMaxLayers);
}
inline int32_t usedCurves(const ProblemData& data) {
  return std::clamp(data.control.curveCount, 0, kMaxCurves);
}
inline int32_t usedPoints(const ProblemData& data) {
  return std::clamp(data.control.pointCount, 0, kMaxPoints);
}
inline int32_t usedSublayers(const ProblemData& data) {
  return std::clamp(data.sublayerCount, 0, kMaxSublayers);
}
inline int32_t usedAreas(const ProblemData& data) {
  return std::clamp(data.control.areaCount, 0, kMaxLoadEntries);
}
inline int32_t usedPiles(const ProblemData& data) {
  return std::clamp(data.pileFoundation.pileCount, 0, kMaxLoadEntries - usedAreas(data));
}

}  // namespace fsa
