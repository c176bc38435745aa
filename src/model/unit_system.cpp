/*
 * Picks one complete set of conversion factors and report labels from a single code, so that the
 * factors and the printed units agree.
 */
#include "model/unit_system.hpp"

namespace fsa {

UnitSystem unitSystemFor(int32_t code) {
  UnitSystem units;
  // Labels are padded with blanks to the full width of their fields, as in "M " and "FT", so that
  // both systems fill the same columns.
  if (code == kUnitSystemSI) {
    units.gravityFactor = 9.80665f;
    units.unitWeightFactor = 101.972f;  // kN/m**3 to a mass density in kg/m**3
    units.settlementFactor = 1000.0f;   // m to mm
    units.lengthLabel.assign("M ");
    units.pressureLabel.assign("KPA");
    units.forceLabel.assign("KN ");
    units.unitWeightWord1.assign("MASS");
    units.unitWeightWord2.assign("DENSITY");
    units.unitWeightUnit.assign(" KG/M**3");
    units.settlementTotalLabel.assign("TOTAL(mm) ");
    units.settlementUnit.assign("MILLIMETRES");
  } else {
    units.gravityFactor = 1.0f;
    units.unitWeightFactor = 0.0f;   // unit weights stay as read
    units.settlementFactor = 12.0f;  // ft to in
    units.lengthLabel.assign("FT");
    units.pressureLabel.assign("KSF");
    units.forceLabel.assign("KIP");
    units.unitWeightWord1.assign("UNIT");
    units.unitWeightWord2.assign("WEIGHT ");
    units.unitWeightUnit.assign("LB/FT**3");
    units.settlementTotalLabel.assign("TOTAL(In.)");
    units.settlementUnit.assign("INCHES     ");
  }
  return units;
}

}  // namespace fsa
