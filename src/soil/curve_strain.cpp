#include "soil/curve_strain.hpp"

#include <cmath>

namespace fsa {

namespace {

/// F(i-1) + ((F(i) - F(i-1)) / log10(P(i) / P(i-1))) * log10(P / P(i-1)).
float interpolate(const CompressibilityCurve& curve, int32_t i, double pressure) {
  double f0 = curve.strain[i - 1];
  double f1 = curve.strain[i];
  double p0 = curve.pressure[i - 1];
  double p1 = curve.pressure[i];
  return static_cast<float>(f0 + ((f1 - f0) / std::log10(p1 / p0)) * std::log10(pressure / p0));
}

}  // namespace

CurveStrain curveStrainAt(const CompressibilityCurve& curve, float pressure) {
  const double p = pressure;
  const int32_t n = curve.pointCount;
  for (int32_t i = 1; i <= n; ++i) {
    double d = p - static_cast<double>(curve.pressure[i]);
    if (d < 0.0) {
      if (i == 1) return {curve.strain[1], StrainCase::belowFirstPoint};
      return {interpolate(curve, i, p), StrainCase::interpolated};
    }
    if (d == 0.0) return {curve.strain[i], StrainCase::atPoint};
  }
  // Above the last point the last segment is extended on the log-pressure
  // scale. Two last points at one pressure give that segment no slope, so
  // the strain is held at the last point's instead of dividing by log10(1).
  if (curve.pressure[n] == curve.pressure[n - 1]) {
    return {curve.strain[n], StrainCase::aboveLastPoint};
  }
  return {interpolate(curve, n, p), StrainCase::aboveLastPoint};
}

}  // namespace fsa
