#include "stress/rectangle_corner_influence.hpp"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The stress below a point adds four corner rectangles at every depth: two
// of them are computed here side by side. Each value goes through the very
// operations of rectangleCornerInfluence in the same order (with SSE2 two
// lanes of one register, each the IEEE operation of its lane); only the
// arctangents, and the floor and the quadrant, are taken lane by lane.
CornerInfluencePair rectangleCornerInfluences(float m0, float n0, float m1, float n1) {
  double twoMN[2];
  double t[2];
  double denominator[2];
  double quotient[2];
#if defined(__SSE2__)
  const __m128d md = _mm_set_pd(static_cast<double>(m1), static_cast<double>(m0));
  const __m128d nd = _mm_set_pd(static_cast<double>(n1), static_cast<double>(n0));
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d twoMNv = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), md), nd);
  const __m128d mm = _mm_mul_pd(md, md);
  const __m128d nn = _mm_mul_pd(nd, nd);
  const __m128d mn2 = _mm_mul_pd(mm, nn);
  const __m128d v = _mm_add_pd(_mm_add_pd(mm, nn), one);
  const __m128d numerator = _mm_mul_pd(twoMNv, _mm_sqrt_pd(v));
  const __m128d tv =
      _mm_div_pd(_mm_mul_pd(numerator, _mm_add_pd(v, one)), _mm_mul_pd(v, _mm_add_pd(v, mn2)));
  const __m128d denominatorv = _mm_sub_pd(v, mn2);
  _mm_storeu_pd(twoMN, twoMNv);
  _mm_storeu_pd(t, tv);
  _mm_storeu_pd(denominator, denominatorv);
  _mm_storeu_pd(quotient, _mm_div_pd(numerator, denominatorv));
#else
  const float ms[2] = {m0, m1};
  const float ns[2] = {n0, n1};
  for (int lane = 0; lane < 2; ++lane) {
    const double md = static_cast<double>(ms[lane]);
    const double nd = static_cast<double>(ns[lane]);
    twoMN[lane] = (2.0 * md) * nd;
    const double mn2 = (md * md) * (nd * nd);
    const double v = (md * md + nd * nd) + 1.0;
    const double numerator = twoMN[lane] * std::sqrt(v);
    t[lane] = (numerator * (v + 1.0)) / (v * (v + mn2));
    denominator[lane] = v - mn2;
    quotient[lane] = numerator / denominator[lane];
  }
#endif
  float influence[2];
  for (int lane = 0; lane < 2; ++lane) {
    if (twoMN[lane] < static_cast<double>(1.0e-7f)) {
      influence[lane] = 0.0f;
      continue;
    }
    double theta = 0.0;
    if (denominator[lane] == 0.0) {
      theta = std::atan(std::numeric_limits<double>::infinity());
    } else {
      theta = std::atan(quotient[lane]);
      if (theta < 0.0) theta += static_cast<double>(3.141593f);
    }
    influence[lane] = static_cast<float>((t[lane] + theta) / static_cast<double>(12.56637f));
  }
  return CornerInfluencePair{influence[0], influence[1]};
}

}  // namespace fsa
