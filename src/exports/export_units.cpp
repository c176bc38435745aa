/*
 * Chooses unit names by unit system code and rounds settlements to the decimals their unit calls
 * for.
 */
#include "exports/export_units.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "model/unit_system.hpp"

namespace fsa {

UnitNames unitNamesFor(int32_t unitSystemCode) {
  if (unitSystemCode == kUnitSystemSI)
    return {"S.I.", "m", "kPa", "kN", "kg/m**3", "mm", "years", "m**2/year"};
  return {"U.S.", "ft", "ksf", "kip", "lb/ft**3", "in", "days", "ft**2/day"};
}

std::string quotedSettlement(double value, const UnitNames& units) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0 ? "Inf" : "-Inf";
  const int decimals = std::string_view(units.settlement) == "mm" ? 1 : 2;
  // The largest double has 309 digits before the point, so sign, decimals and terminator still
  // fit.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string quoted(text);
  // In inches -0.004 prints as "-0.00" and loses its sign; "-0.01" has a 1 and keeps it.
  if (quoted.front() == '-' && quoted.find_first_not_of("-0.") == std::string::npos) {
    quoted.erase(0, 1);
  }
  return quoted;
}

}  // namespace fsa
