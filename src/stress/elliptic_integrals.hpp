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

/// The complete integrals E(m) and K(m): exactly ellipticIntegrals(pi/2, m),
/// pi being 4 atan(1), down to the last bit. The sines of the rule's nodes
/// on [0, pi/2] do not depend on m; they are computed once, on first use.
EllipticIntegrals completeEllipticIntegrals(double m);

/// The complete integrals of m and the incomplete ones of phi and
/// mIncomplete, together: {ellipticIntegrals(pi/2, m),
/// ellipticIntegrals(phi, mIncomplete)} bit for bit, in one pass.
struct EllipticIntegralPair {
  EllipticIntegrals complete;
  EllipticIntegrals incomplete;
};
EllipticIntegralPair completeAndIncompleteIntegrals(double m, double phi, double mIncomplete);

}  // namespace fsa
