/// \brief Vertical stress below the corner of a uniformly loaded rectangle.
#pragma once

namespace fsa {

/// Influence factor I (stress per unit surface pressure) below the corner of
/// a rectangle with sides m*z and n*z on an elastic half-space, at depth z:
/// Boussinesq's point load integrated over the rectangle, in Newmark's closed
/// form. Symmetric in m and n; 0 when 2mn < 1.0e-7; tends to 0.25 for large
/// sides (single-precision pi over 4 pi lets it round one ulp above).
float rectangleCornerInfluence(float m, float n);

/// rectangleCornerInfluence of two corner rectangles, (m0, n0) and (m1, n1),
/// equal to the two single calls bit for bit; the square roots and quotients
/// of the two are taken together.
struct CornerInfluencePair {
  float first;
  float second;
};
CornerInfluencePair rectangleCornerInfluences(float m0, float n0, float m1, float n1);

}  // namespace fsa
