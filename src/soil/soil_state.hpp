/// \brief Overburden pressure and initial strain of every sublayer.
#pragma once

#include "model/problem_data.hpp"

namespace fsa {

/// Fills Sublayer::overburdenPressure (at the sublayer centre, from the unit
/// weights of the soil above) and Sublayer::initialStrain (the curve's strain
/// at that pressure; 0 for a single-slope curve).
void computeSoilState(ProblemData& data);

}  // namespace fsa
