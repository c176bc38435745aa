#include "exports/off_curve_sublayers.hpp"

#include <algorithm>

#include "exports/table_counts.hpp"
#include "soil/curve_strain.hpp"

namespace fsa {

const char* curveEndName(CurveEnd side) {
  return side == CurveEnd::below ? "below" : "above";
}

std::vector<OffCurveSublayer> offCurveSublayers(const ProblemData& data) {
  std::vector<OffCurveSublayer> found;
  const int32_t points = usedPoints(data);
  const int32_t sublayers = usedSublayers(data);
  for (int32_t p = 1; p <= points; ++p) {
    for (int32_t s = std::max(1, data.points[p].startSublayer); s <= sublayers; ++s) {
      const Sublayer& sub = data.sublayers[s];
      if (sub.curveIndex < 1 || sub.curveIndex > data.control.curveCount) continue;
      const CompressibilityCurve& curve = data.curves[sub.curveIndex];
      if (curve.pointCount < 2) continue;
      const auto finalPressure = static_cast<float>(static_cast<double>(sub.overburdenPressure) +
                                                    static_cast<double>(data.averageStress[p][s]));
      const StrainCase where = curveStrainAt(curve, finalPressure).where;
      if (where == StrainCase::belowFirstPoint) {
        found.push_back({CurveEnd::below, p, s, sub.curveIndex});
      } else if (where == StrainCase::aboveLastPoint) {
        found.push_back({CurveEnd::above, p, s, sub.curveIndex});
      }
    }
  }
  return found;
}

}  // namespace fsa
