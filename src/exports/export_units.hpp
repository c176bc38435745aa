/// \brief The unit names the machine-readable results carry.
#pragma once

#include <cstdint>
#include <string>

namespace fsa {

/// Plain unit names (the report's labels are upper-case and padded).
struct UnitNames {
  const char* system;         ///< "U.S." or "S.I."
  const char* length;         ///< "ft" or "m"
  const char* pressure;       ///< "ksf" or "kPa"
  const char* force;          ///< "kip" or "kN"
  const char* unitWeight;     ///< "lb/ft**3" or, a mass density, "kg/m**3"
  const char* settlement;     ///< "in" or "mm"
  const char* time;           ///< "days" or "years", the unit of a time file's times
  const char* consolidation;  ///< "ft**2/day" or "m**2/year", of the coefficient cv
};

/// Code 2 is S.I.; every other code computes in U.S. units and is named so.
UnitNames unitNamesFor(int32_t unitSystemCode);

/// A settlement as an engineer quotes it, without its unit: inches to 2
/// decimals, millimetres to 1 ("4.96", "96.3"), the precision of a levelling
/// survey against the report's three decimals. A value that rounds to zero
/// has no sign; one that is not finite is "NaN", "Inf" or "-Inf", as the
/// report prints it.
std::string quotedSettlement(double value, const UnitNames& units);

}  // namespace fsa
