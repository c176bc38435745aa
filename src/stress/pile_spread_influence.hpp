/// \brief Stress below the fictitious footing of a pile group (2:1 spread).
#pragma once

#include <cstdint>

namespace fsa {

/// Depth of the fictitious footing of a pile kind: 1 on top of the friction
/// zone, 2 at its lower third point on the half-unit grid, 3 (and any other
/// kind) at the pile tip.
double fictitiousFootingDepth(int32_t kind, float noFrictionDepth, float pileLength);

/// Stress per unit load at a point and depth below a pile cap whose load
/// spreads at two vertical to one horizontal below the fictitious footing:
/// 1 / ((D + ylen)(D + xlen)) inside the spread rectangle, else 0.
float pileSpreadInfluence(int32_t kind, float noFrictionDepth, float pileLength, float ylen,
                          float xlen, float depth, float centerX, float centerY, float pointX,
                          float pointY);

}  // namespace fsa
