#include "stress/rectangle_corner_influence.hpp"

#include <cmath>
#include <limits>

namespace fsa {

// Newmark's closed form of Boussinesq's point load integrated over a
// rectangle, evaluated below one corner (Newmark 1935; tabulated by Fadum):
//
//   I = 1/(4 pi) [ 2mn sqrt(V) (V + 1) / (V (V + m^2 n^2))
//                  + atan(2mn sqrt(V) / (V - m^2 n^2)) ],   V = m^2 + n^2 + 1.
//
// The arctangent term is the angle subtended in (0, pi): where m^2 n^2 > V
// the plain arctangent falls in (-pi/2, 0) and needs pi added, and where the
// denominator vanishes the angle is exactly pi/2. Without that branch the
// factor would drop by a quarter across the surface m n = sqrt(V).
//
// pi and 4 pi enter as the single-precision values 3.141593 and 12.56637
// widened to double: the reported factors are defined by those constants down
// to the last printed digit.
// Their ratio is 0.25000001 rather than 0.25, so for very large rectangles
// (m = n beyond about 200) the factor rounds to the float just above 0.25;
// at the five printed decimals this is still 0.25000.
float rectangleCornerInfluence(float m, float n) {
  const double md = static_cast<double>(m);
  const double nd = static_cast<double>(n);
  const double twoMN = (2.0 * md) * nd;
  // A sliver of a rectangle carries no stress worth computing; the floor also
  // keeps 0/0 out of the formula when a side is zero.
  if (twoMN < static_cast<double>(1.0e-7f)) return 0.0f;

  const double mn2 = (md * md) * (nd * nd);
  const double v = (md * md + nd * nd) + 1.0;
  const double rootV = std::sqrt(v);
  const double t = ((twoMN * rootV) * (v + 1.0)) / (v * (v + mn2));

  const double denominator = v - mn2;
  double theta = 0.0;
  if (denominator == 0.0) {
    theta = std::atan(std::numeric_limits<double>::infinity());
  } else {
    theta = std::atan((twoMN * rootV) / denominator);
    if (theta < 0.0) theta += static_cast<double>(3.141593f);
  }
  const double influence = (t + theta) / static_cast<double>(12.56637f);
  return static_cast<float>(influence);
}

}  // namespace fsa
