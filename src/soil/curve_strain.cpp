#include "soil/curve_strain.hpp"

#include <algorithm>
#include <cmath>

namespace fsa {

namespace {

/// (F(i) - F(i-1)) / log10(P(i) / P(i-1)).
double segmentSlope(const CompressibilityCurve& curve, int32_t i) {
  double f0 = curve.strain[i - 1];
  double f1 = curve.strain[i];
  double p0 = curve.pressure[i - 1];
  double p1 = curve.pressure[i];
  return (f1 - f0) / std::log10(p1 / p0);
}

/// F(i-1) + ((F(i) - F(i-1)) / log10(P(i) / P(i-1))) * log10(P / P(i-1)),
/// the segment's slope coming from `slopeOf(i)`.
template <typename SlopeOf>
CurveStrain strainAt(const CompressibilityCurve& curve, float pressure, const SlopeOf& slopeOf) {
  auto interpolate = [&](int32_t i, double p) {
    double f0 = curve.strain[i - 1];
    double p0 = curve.pressure[i - 1];
    return static_cast<float>(f0 + slopeOf(i) * std::log10(p / p0));
  };
  const double p = pressure;
  const int32_t n = curve.pointCount;
  for (int32_t i = 1; i <= n; ++i) {
    double d = p - static_cast<double>(curve.pressure[i]);
    if (d < 0.0) {
      if (i == 1) return {curve.strain[1], StrainCase::belowFirstPoint};
      return {interpolate(i, p), StrainCase::interpolated};
    }
    if (d == 0.0) return {curve.strain[i], StrainCase::atPoint};
  }
  // Above the last point the last segment is extended on the log-pressure
  // scale. Two last points at one pressure give that segment no slope, so
  // the strain is held at the last point's instead of dividing by log10(1).
  if (curve.pressure[n] == curve.pressure[n - 1]) {
    return {curve.strain[n], StrainCase::aboveLastPoint};
  }
  return {interpolate(n, p), StrainCase::aboveLastPoint};
}

}  // namespace

CurveStrain curveStrainAt(const CompressibilityCurve& curve, float pressure) {
  return strainAt(curve, pressure, [&curve](int32_t i) { return segmentSlope(curve, i); });
}

CurveSegments curveSegments(const CompressibilityCurve& curve) {
  CurveSegments segments;
  const int32_t n = std::min(curve.pointCount, kMaxCurvePoints);
  for (int32_t i = 2; i <= n; ++i) {
    segments.slope[static_cast<std::size_t>(i)] = segmentSlope(curve, i);
  }
  return segments;
}

CurveStrain curveStrainAt(const CompressibilityCurve& curve, const CurveSegments& segments,
                          float pressure) {
  return strainAt(curve, pressure,
                  [&segments](int32_t i) { return segments.slope[static_cast<std::size_t>(i)]; });
}

}  // namespace fsa
