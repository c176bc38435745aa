/// \brief Consolidation by radial flow to vertical drains (Barron's equal
/// strain solution with Hansbo's smear and well resistance) and its
/// combination with vertical flow: pure functions.
///
/// A drain of diameter dw drains a soil cylinder of diameter de (its unit
/// cell); a smeared zone of diameter ds = s dw around it, disturbed by the
/// mandrel, has a horizontal permeability ks below the undisturbed kh. The
/// average degree of radial consolidation is Uh = 1 - exp(-8 Th / mu),
/// Th = ch t / de^2 (Hansbo 1981, "Consolidation of fine-grained soils by
/// prefabricated drains", Proc. 10th ICSMFE, Stockholm, vol. 3, 677-682).
#pragma once

namespace fsa {

/// Equivalent diameter of the unit cell for drains on a triangular or a
/// square grid of spacing S: 1.05 S and 1.128 S (the circle of the same
/// area as the hexagon or the square each drain drains).
double triangularUnitCellDiameter(double spacing) noexcept;
double squareUnitCellDiameter(double spacing) noexcept;

/// Equivalent diameter of a band drain of width a and thickness b, the
/// circle of the same perimeter: 2 (a + b) / pi (Hansbo 1979).
double bandDrainDiameter(double width, double thickness) noexcept;

/// Hansbo's drain factor mu for smear, in full (not the form simplified for
/// large n): with n = de/dw, s = ds/dw and kr = kh/ks,
///   mu = n^2/(n^2-1) [ln(n/s) + kr ln s - 3/4] + s^2/(n^2-1) (1 - s^2/(4n^2))
///        + kr/(n^2-1) [(s^4-1)/(4n^2) - s^2 + 1].
/// With s = 1 (no smear) it is Barron's n^2/(n^2-1) (ln n - 3/4) + (1 - 1/(4n^2))/(n^2-1).
/// Needs n > 1 and 1 <= s < n.
double smearDrainFactor(double n, double smearRatio, double permeabilityRatio) noexcept;

/// Hansbo's well-resistance term pi z (2l - z) kh/qw at depth z below the
/// drain's drained end, l the length drained from that end (half the drain
/// when both ends drain); kh and qw in consistent units (length/time and
/// length^3/time).
double wellResistanceTerm(double depth, double drainedLength, double horizontalPermeability,
                          double discharge) noexcept;

/// Average degree of radial consolidation Uh = 1 - exp(-8 Th / mu); 0 for Th <= 0.
double radialDegree(double timeFactor, double drainFactor) noexcept;

/// The degree of combined vertical and radial flow, 1 - (1 - Uv)(1 - Uh)
/// (Carrillo 1942, "Simple two and three dimensional cases in the theory of
/// consolidation of soils", J. Math. Phys. 21, 1-5).
double combinedDegree(double vertical, double radial) noexcept;

}  // namespace fsa
