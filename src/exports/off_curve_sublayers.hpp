/// \brief The sublayers whose final pressure lies off their curve.
#pragma once

#include <cstdint>
#include <vector>

#include "model/problem_data.hpp"
#include "settlement/point_settlement.hpp"

namespace fsa {

/// A point and sublayer whose final pressure p0 + Δp lies below the first
/// point of the sublayer's curve (the strain is held at the first point's)
/// or above its last point (the last segment is extended): the sublayers
/// the report warns about.
struct OffCurveSublayer {
  CurveSide side;  ///< belowCurve or aboveCurve
  int32_t point;   ///< position 1..NP
  int32_t sublayer;
  int32_t curve;  ///< position 1..NC

  bool operator==(const OffCurveSublayer&) const = default;
};

/// "below" or "above".
const char* curveSideName(CurveSide side);

/// Every off-curve sublayer of the settled problem, in the order of the
/// report's warnings: points ascending, each point's sublayers ascending
/// from its start sublayer. Decided by the settlement step's own
/// compression of each sublayer, so the list is the report's warnings.
std::vector<OffCurveSublayer> offCurveSublayers(const ProblemData& data);

}  // namespace fsa
