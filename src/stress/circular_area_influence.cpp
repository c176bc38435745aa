#include "stress/circular_area_influence.hpp"

#include <cmath>

#include "stress/elliptic_integrals.hpp"

namespace fsa {

// Vertical stress below a uniformly loaded circle of radius R at horizontal
// distance r from its centre and depth z, per unit surface pressure.
//
// On the axis the Boussinesq integral has the closed form
//   I = 1 - (z^2 / (R^2 + z^2))^(3/2).
//
// Off the axis the integral reduces to complete and incomplete elliptic
// integrals, combined through Heuman's lambda function
// Lambda0(phi, m) = (2/pi)[K(m) E(phi, m') - (K(m) - E(m)) F(phi, m')]:
//   rho1 = sqrt((R - r)^2 + z^2), rho2 = sqrt((R + r)^2 + z^2),
//   m' = (rho1 / rho2)^2, m = 1 - m', phi = asin(z / rho1),
//   I = 1 - Lambda/pi   (inside, r < R)
//       1/2             (below the rim, r = R)
//       Lambda/pi       (outside, r > R)
//     - z (z^2 - R^2 + r^2) E(m) / (pi rho1^2 rho2),
// with Lambda = K(m) E(phi, m') - (K(m) - E(m)) F(phi, m').
float circularAreaInfluence(float radius, float distance, float depth) {
  const double pi = 4.0 * std::atan(1.0);
  const double bigR = static_cast<double>(radius);
  const double r = static_cast<double>(distance);
  const double z = static_cast<double>(depth);
  const double tiny = static_cast<double>(1.0e-6f);
  // A circle of no radius loads no area. On its axis at the loaded level the
  // closed form would be 0/0; everywhere else it gives only the rounding
  // noise of the elliptic integrals.
  if (bigR == 0.0) return 0.0f;

  double influence = 0.0;
  if (r < tiny) {
    const double z2 = z * z;
    influence = 1.0 - std::pow(z2 / (bigR * bigR + z2), 1.5);
    return static_cast<float>(influence);
  }

  const double d = bigR - r;
  const double rho1 = (d == 0.0) ? z : std::sqrt(d * d + z * z);
  const double rho2 = std::sqrt((bigR + r) * (bigR + r) + z * z);
  const double ratio = rho1 / rho2;
  const double mComplement = ratio * ratio;
  const double mParameter = 1.0 - mComplement;

  // At the rim (rho1 == z) the amplitude is a right angle; testing equality
  // also keeps asin away from an argument rounded just above one. A right
  // angle makes the incomplete integrals complete ones of the complementary
  // parameter, whose node sines are at hand.
  EllipticIntegrals complete{};
  EllipticIntegrals incomplete{};
  if (rho1 < tiny || rho1 == z) {
    complete = completeEllipticIntegrals(mParameter);
    incomplete = completeEllipticIntegrals(mComplement);
  } else {
    const EllipticIntegralPair pair =
        completeAndIncompleteIntegrals(mParameter, std::asin(z / rho1), mComplement);
    complete = pair.complete;
    incomplete = pair.incomplete;
  }

  const double lambda = complete.firstKind * incomplete.secondKind -
                        (complete.firstKind - complete.secondKind) * incomplete.firstKind;
  double base = 0.0;
  if (d > 0.0) {
    base = 1.0 - lambda / pi;
  } else if (d == 0.0) {
    base = 0.5;
  } else {
    base = lambda / pi;
  }

  if (rho1 < tiny) {
    // On the rim at the loaded level the stress jumps from the full pressure
    // to nothing; the mean of the two sides is taken.
    influence = 0.5;
  } else {
    influence = base - ((z * ((z * z - bigR * bigR) + r * r)) * complete.secondKind) /
                           ((pi * (rho1 * rho1)) * rho2);
  }
  return static_cast<float>(influence);
}

}  // namespace fsa
