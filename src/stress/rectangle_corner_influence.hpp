/// \brief Vertical stress below the corner of a uniformly loaded rectangle.
#pragma once

namespace fsa {

/// Influence factor I (stress per unit surface pressure) below the corner of
/// a rectangle with sides m*z and n*z on an elastic half-space, at depth z:
/// Boussinesq's point load integrated over the rectangle, in Newmark's closed
/// form. Symmetric in m and n; 0 when 2mn < 1.0e-7; never above 0.25.
float rectangleCornerInfluence(float m, float n);

}  // namespace fsa
