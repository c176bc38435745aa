#include "stress/elliptic_integrals.hpp"

#include <cmath>

namespace fsa {

// Incomplete elliptic integrals of the first and second kind,
//
//   F(phi, m) = integral_0^phi dt / sqrt(1 - m sin^2 t),
//   E(phi, m) = integral_0^phi sqrt(1 - m sin^2 t) dt,
//
// by the composite Weddle rule: two panels of six intervals each, weights
// (3h/10)(1 5 1 6 1 5 1) per panel with the shared node counted twice.
// Weddle's rule is exact for polynomials up to degree five and needs no
// iteration, which is ample for the smooth integrands met in the circular
// load stress; near m = 1 and phi = pi/2 the first-kind integrand peaks at
// the end of the range and the result is only approximate there.
//
// At m = 1 and t = pi/2 the first-kind integrand is infinite; 1.0e35 stands
// in for it so the sum stays finite (the caller only reaches that case at the
// rim of the load, where the stress is fixed at one half without using F).
EllipticIntegrals ellipticIntegrals(double phi, double m) {
  constexpr int kIntervals = 12;
  constexpr double kWeights[kIntervals + 1] = {1.0, 5.0, 1.0, 6.0, 1.0, 5.0, 2.0,
                                               5.0, 1.0, 6.0, 1.0, 5.0, 1.0};
  const double h = phi / static_cast<double>(kIntervals);

  double sumSecond = 0.0;
  double sumFirst = 0.0;
  double theta = 0.0;
  for (int i = 0; i <= kIntervals; ++i) {
    // Nodes are stepped by repeated addition rather than i * h; the last node
    // then differs from phi by a few ulps, and the printed stresses follow
    // that rounding.
    if (i > 0) theta += h;
    const double s = std::sin(theta);
    const double a = std::sqrt(1.0 - m * (s * s));
    const double b = (a == 0.0) ? static_cast<double>(1.0e35f) : 1.0 / a;
    sumSecond += kWeights[i] * a;
    sumFirst += kWeights[i] * b;
  }
  const double factor = static_cast<double>(0.3f) * h;
  return EllipticIntegrals{factor * sumSecond, factor * sumFirst};
}

}  // namespace fsa
