#include "stress/pile_spread_influence.hpp"

#include <cmath>

namespace fsa {

// Fictitious footing of a pile group (Terzaghi and Peck): the group load is
// taken to act on a footing the size of the cap at a depth set by how the
// piles carry it, and to spread below it at two vertical to one horizontal.
//
//   kind 1: footing at the top of the friction zone (no-friction depth);
//   kind 2: friction piles, footing at the lower third point of the friction
//           length, rounded down to the half-unit grid of the soil layering;
//   kind 3: end-bearing piles, footing at the tip. Any other kind is treated
//           as end-bearing.
double fictitiousFootingDepth(int32_t kind, float noFrictionDepth, float pileLength) {
  const double nf = static_cast<double>(noFrictionDepth);
  const double pl = static_cast<double>(pileLength);
  if (kind == 1) return nf;
  if (kind == 2) {
    const double lowerThird = nf + ((pl - nf) * 2.0) / 3.0;
    const double whole = std::trunc(lowerThird);
    return (lowerThird - whole >= 0.5) ? whole + 0.5 : whole;
  }
  return pl;
}

// 2:1 load spread below the fictitious footing: at depth D below it the load
// is spread uniformly over a (ylen + D) by (xlen + D) rectangle centred under
// the cap, so the stress per unit load is 1 / ((D + ylen)(D + xlen)) inside
// and nothing outside (bounds inclusive).
//
// A kind 2 footing lies on the half-unit grid of the sublayers, so a point at
// the footing level itself is loaded; the 1.0e-9 tolerance absorbs rounding
// of the depth. The other kinds load only points at least 1.0e-5 below the
// footing, so a point at the footing level carries nothing.
float pileSpreadInfluence(int32_t kind, float noFrictionDepth, float pileLength, float ylen,
                          float xlen, float depth, float centerX, float centerY, float pointX,
                          float pointY) {
  const double footing = fictitiousFootingDepth(kind, noFrictionDepth, pileLength);
  const double d = static_cast<double>(depth) - footing;
  if (kind == 2) {
    if (d < static_cast<double>(-1.0e-9f)) return 0.0f;
  } else {
    if (d < static_cast<double>(1.0e-5f)) return 0.0f;
  }

  const double xl = static_cast<double>(xlen);
  const double yl = static_cast<double>(ylen);
  const double cx = static_cast<double>(centerX);
  const double cy = static_cast<double>(centerY);
  const double px = static_cast<double>(pointX);
  const double py = static_cast<double>(pointY);

  const double xLow = (cx - xl / 2.0) - d / 2.0;
  const double xHigh = (cx + xl / 2.0) + d / 2.0;
  const double yLow = (cy - yl / 2.0) - d / 2.0;
  const double yHigh = (cy + yl / 2.0) + d / 2.0;
  const bool inside = px >= xLow && px <= xHigh && py >= yLow && py <= yHigh;
  if (!inside) return 0.0f;
  return static_cast<float>(1.0 / ((d + yl) * (d + xl)));
}

}  // namespace fsa
