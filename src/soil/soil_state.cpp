#include "soil/soil_state.hpp"

#include "soil/curve_strain.hpp"

namespace fsa {

void computeSoilState(ProblemData& data) {
  const double gravity = data.units.gravityFactor;
  // The weight of the soil above is summed in double; only the pressures
  // stored for each sublayer are rounded, so long profiles do not drift.
  double weightAbove = 0.0;
  for (int32_t j = 1; j <= data.sublayerCount; ++j) {
    Sublayer& sub = data.sublayers[j];
    // Half the sublayer's own weight lies above its centre; 1000 turns
    // lb/ft**2 into ksf and N/m**2 into kPa.
    double half =
        (((gravity * static_cast<double>(sub.unitWeight)) * static_cast<double>(sub.thickness)) *
         0.5) /
        1000.0;
    sub.overburdenPressure = static_cast<float>(weightAbove + half);
    weightAbove = weightAbove + 2.0 * half;

    const CompressibilityCurve& curve = data.curves[sub.curveIndex];
    sub.initialStrain =
        curve.pointCount < 2 ? 0.0f : curveStrainAt(curve, sub.overburdenPressure).strain;
  }
}

}  // namespace fsa
