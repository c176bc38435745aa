/*
 * Evaluates closed-form expressions for a vertical drain in its unit cell, with no shared state:
 * the equivalent diameters give the ratio n, smearDrainFactor turns n into a drain factor, and
 * radialDegree divides the time factor by it.
 */
#include "time/radial_consolidation.hpp"

#include <cmath>
#include <numbers>

namespace fsa {

double triangularUnitCellDiameter(double spacing) noexcept {
  return 1.05 * spacing;
}

double squareUnitCellDiameter(double spacing) noexcept {
  return 1.128 * spacing;
}

double bandDrainDiameter(double width, double thickness) noexcept {
  return 2.0 * (width + thickness) / std::numbers::pi;
}

// Without smear (smearRatio 1) permeabilityRatio drops out, since ln 1 = 0 and the last bracket is
// 0 - 1 + 1 = 0.
double smearDrainFactor(double n, double smearRatio, double permeabilityRatio) noexcept {
  const double n2 = n * n;
  const double s2 = smearRatio * smearRatio;
  const double cell = n2 - 1.0;
  const double undisturbed =
      n2 / cell * (std::log(n / smearRatio) + permeabilityRatio * std::log(smearRatio) - 0.75);
  const double smearZone = s2 / cell * (1.0 - s2 / (4.0 * n2));
  const double smearPermeability =
      permeabilityRatio / cell * ((s2 * s2 - 1.0) / (4.0 * n2) - s2 + 1.0);
  return undisturbed + smearZone + smearPermeability;
}

double wellResistanceTerm(double depth, double drainedLength, double horizontalPermeability,
                          double discharge) noexcept {
  return std::numbers::pi * depth * (2.0 * drainedLength - depth) * horizontalPermeability /
         discharge;
}

double radialDegree(double timeFactor, double drainFactor) noexcept {
  if (!(timeFactor > 0.0)) return 0.0;
  // expm1 keeps the digits of a tiny exponent, which 1 - exp(...) would round away.
  return -std::expm1(-8.0 * timeFactor / drainFactor);
}

double combinedDegree(double vertical, double radial) noexcept {
  return 1.0 - (1.0 - vertical) * (1.0 - radial);
}

}  // namespace fsa
