/*
 * Finds the off-curve sublayers by compressing each one again under its stored averageStress, so
 * the averages must be computed first.
 */
#include "exports/off_curve_sublayers.hpp"

#include <algorithm>

#include "exports/table_counts.hpp"

namespace fsa {

const char* curveSideName(CurveSide side) {
  return side == CurveSide::belowCurve ? "below" : "above";
}

std::vector<OffCurveSublayer> offCurveSublayers(const ProblemData& data) {
  std::vector<OffCurveSublayer> found;
  const int32_t points = usedPoints(data);
  const int32_t sublayers = usedSublayers(data);
  for (int32_t p = 1; p <= points; ++p) {
    // A start of 0 or less begins at sublayer 1; one past the last gives the point no entries.
    for (int32_t s = std::max(1, data.points[p].startSublayer); s <= sublayers; ++s) {
      const Sublayer& sub = data.sublayers[s];
      // An index outside 1..curveCount names no curve, so the sublayer is skipped before
      // compressSublayer.
      if (sub.curveIndex < 1 || sub.curveIndex > data.control.curveCount) continue;
      const CurveSide side = compressSublayer(data, sub, data.averageStress[p][s]).side;
      if (side != CurveSide::onCurve) found.push_back({side, p, s, sub.curveIndex});
    }
  }
  return found;
}

}  // namespace fsa
