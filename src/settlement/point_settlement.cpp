/*
 * Computes how much one sublayer compresses under a stress increase and tells the caller whether
 * the final pressure left the curve, instead of reporting it. Both entry points share one
 * calculation and differ only in where a point curve's slopes come from.
 */
#include "settlement/point_settlement.hpp"

#include <cmath>

#include "soil/curve_strain.hpp"

namespace fsa {

namespace {

/// The compression, the strain under load read by `strainAt(curve, p1)`.
template <typename StrainAt>
SublayerCompression compress(const ProblemData& data, const Sublayer& sub, float stressIncrease,
                             const StrainAt& strainAt) noexcept {
  const CompressibilityCurve& curve = data.curves[sub.curveIndex];
  const double p0 = sub.overburdenPressure;
  const double dp = stressIncrease;
  const auto p1 = static_cast<float>(p0 + dp);
  const double thickness =
      static_cast<double>(sub.thickness) * static_cast<double>(sub.thicknessFactor);
  const double toReportUnit = data.units.settlementFactor;

  if (curve.pointCount < 2) {
    const double slope = curve.slope;
    // The sign of the slope selects the law. With thickness 10 and factor 12, pressure going from
    // 2 to 4 gives 0.301 * 10 * 0.2 * 12 = 7.22 for slope 0.2, and 10 * 0.01 * 2 * 12 = 2.4 for
    // slope -0.01.
    if (slope >= 0.0) {  // strain per log10 cycle of pressure
      return {std::log10(static_cast<double>(p1) / p0) * (thickness * slope) * toReportUnit,
              CurveSide::onCurve};
    }
    // strain per unit pressure
    return {((thickness * std::fabs(slope)) * dp) * toReportUnit, CurveSide::onCurve};
  }

  const CurveStrain loaded = strainAt(curve, p1);
  CurveSide side = CurveSide::onCurve;
  if (loaded.where == StrainCase::belowFirstPoint) side = CurveSide::belowCurve;
  if (loaded.where == StrainCase::aboveLastPoint) side = CurveSide::aboveCurve;
  const double f0 = sub.initialStrain;
  return {(((static_cast<double>(loaded.strain) - f0) * thickness) / (1.0 - f0)) * toReportUnit,
          side};
}

}  // namespace

SublayerCompression compressSublayer(const ProblemData& data, const Sublayer& sub,
                                     float stressIncrease) noexcept {
  return compress(data, sub, stressIncrease, [](const CompressibilityCurve& curve, float p) {
    return curveStrainAt(curve, p);
  });
}

SublayerCompression compressSublayer(const ProblemData& data, const CurveSegmentTable& segments,
                                     const Sublayer& sub, float stressIncrease) noexcept {
  // The segments must have been worked out from the curves now in data, under the same curve
  // index. A slope curve returns before they are read.
  return compress(data, sub, stressIncrease,
                  [&segments, &sub](const CompressibilityCurve& curve, float p) {
                    return curveStrainAt(curve, segments[sub.curveIndex], p);
                  });
}

}  // namespace fsa
