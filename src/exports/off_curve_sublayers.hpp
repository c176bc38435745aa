/// \brief The sublayers whose final pressure lies off their curve.
#pragma once

#include <cstdint>
#include <vector>

#include "model/problem_data.hpp"

namespace fsa {

enum class CurveEnd { below, above };

/// A point and sublayer whose final pressure p0 + Δp lies below the first
/// point of the sublayer's curve (the strain is held at the first point's)
/// or above its last point (the last segment is extended): the sublayers
/// the report warns about.
struct OffCurveSublayer {
  CurveEnd side;
  int32_t point;  ///< position 1..NP
  int32_t sublayer;
  int32_t curve;  ///< position 1..NC

  bool operator==(const OffCurveSublayer&) const = default;
};

/// "below" or "above".
const char* curveEndName(CurveEnd side);

/// Every off-curve sublayer of the settled problem, in the order of the
/// report's warnings: points ascending, each point's sublayers ascending
/// from its start sublayer. Found the way the settlement step finds them:
/// the final pressure is rounded once to float and looked up on the curve;
/// slope curves have no ends.
std::vector<OffCurveSublayer> offCurveSublayers(const ProblemData& data);

}  // namespace fsa
