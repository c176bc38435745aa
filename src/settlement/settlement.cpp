/*
 * Goes through the points in order and, within each, down the sublayers, storing each compression
 * and the point's total in the problem data. Overburden pressures, initial strains and average
 * stresses must be filled beforehand. Warnings go to the report as they arise, so their order
 * follows these loops.
 */
#include "settlement/settlement.hpp"

#include <algorithm>
#include <cmath>

#include "records/record_writer.hpp"
#include "soil/curve_strain.hpp"

namespace fsa {

namespace {

void writeBelowCurveWarning(OutputFile& report) {
  writeFixed<
      "/,/,'*********** WARNING *************',/,"
      "'THE CALCULATED STRESS IS LESS THAN THE SMALLEST PRESSURE',/,"
      "'ON THE SOIL COMPRESSIBILITY CURVE. ADD NEW PRESSURE DATA,',/">(report);
}

void writeAboveCurveWarning(OutputFile& report) {
  writeFixed<
      "/,/,'*********** WARNING *************',/,"
      "'THE CALCULATED STRESS IS GREATER THAN THE LARGEST PRESSURE',/,"
      "'ON THE SOIL COMPRESSIBILITY CURVE. THE LAST SEGMENT IS EXTENDED.',/">(report);
}

/// Settlement of one sublayer under a stress increase, in inches or mm.
double sublayerCompression(RunContext& run, const Sublayer& sub, float stressIncrease) {
  const ProblemData& data = run.data;
  const CompressibilityCurve& curve = data.curves[sub.curveIndex];
  const double p0 = sub.overburdenPressure;
  const double dp = stressIncrease;
  // The final pressure is rounded to single precision before use. With no stress increase it
  // equals the overburden pressure again, and the settlement is exactly zero.
  const auto p1 = static_cast<float>(p0 + dp);
  const double thickness =
      static_cast<double>(sub.thickness) * static_cast<double>(sub.thicknessFactor);
  const double toReportUnit = data.units.settlementFactor;

  if (curve.pointCount < 2) {
    const double slope = curve.slope;
    if (slope >= 0.0) {  // strain per log10 cycle of pressure
      return std::log10(static_cast<double>(p1) / p0) * (thickness * slope) * toReportUnit;
    }
    return ((thickness * std::fabs(slope)) * dp) * toReportUnit;  // strain per unit pressure
  }

  const CurveStrain loaded = curveStrainAt(curve, p1);
  // Written for each point and sublayer concerned, so one sublayer can warn again under another
  // point. The calculation goes on with the strain returned.
  if (loaded.where == StrainCase::belowFirstPoint) writeBelowCurveWarning(run.report);
  if (loaded.where == StrainCase::aboveLastPoint) writeAboveCurveWarning(run.report);
  const double f0 = sub.initialStrain;
  // Dividing by 1 - f0 takes the thickness back to its height at zero strain. For f0 = 0.02, a
  // loaded strain of 0.05 and thickness 9.8, that is 0.03 * 9.8 / 0.98 = 0.3, before conversion to
  // the report unit.
  return (((static_cast<double>(loaded.strain) - f0) * thickness) / (1.0 - f0)) * toReportUnit;
}

}  // namespace

void computeSettlement(RunContext& run) {
  ProblemData& data = run.data;
  const int32_t sublayers = data.sublayerCount;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    SublayerTable& settlement = data.sublayerSettlement[p];
    float& total = data.totalSettlement[p];
    total = 0.0f;
    for (int32_t s = 1; s <= sublayers; ++s) settlement[s] = 0.0f;

    // Sublayers above the start keep the zero just written, and a start below 1 counts as 1. A
    // start beyond the last sublayer leaves the total at zero.
    const int32_t first = std::max(1, data.points[p].startSublayer);
    for (int32_t s = first; s <= sublayers; ++s) {
      const Sublayer& sub = data.sublayers[s];
      const float increase = data.averageStress[p][s];
      const auto value = static_cast<float>(sublayerCompression(run, sub, increase));
      settlement[s] = value;
      // Summed in sublayer order with one rounding per step, as the table shows them.
      total = static_cast<float>(static_cast<double>(total) + static_cast<double>(value));
    }
  }
}

}  // namespace fsa
