#include "exports/export_units.hpp"

#include "model/unit_system.hpp"

namespace fsa {

UnitNames unitNamesFor(int32_t unitSystemCode) {
  if (unitSystemCode == kUnitSystemSI)
    return {"S.I.", "m", "kPa", "kN", "kg/m**3", "mm", "years", "m**2/year"};
  return {"U.S.", "ft", "ksf", "kip", "lb/ft**3", "in", "days", "ft**2/day"};
}

}  // namespace fsa
