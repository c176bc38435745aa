/// \brief Elliptic integrals of the first and second kind by Weddle's rule.
#pragma once

namespace fsa {

struct EllipticIntegrals {
  double secondKind;  ///< E(phi, m) = integral of sqrt(1 - m sin^2)
  double firstKind;   ///< F(phi, m) = integral of 1 / sqrt(1 - m sin^2)
};

/// E(phi, m) and F(phi, m), m the parameter (the squared modulus), by the
/// composite Weddle rule on 12 equal intervals of [0, phi].
EllipticIntegrals ellipticIntegrals(double phi, double m);

}  // namespace fsa
