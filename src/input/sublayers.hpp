/// \brief Dividing the soil profile into half-unit computation sublayers.
#pragma once

#include "model/problem_data.hpp"

namespace fsa {

/// Makes the sublayers (0.5 length units thick, counted from the ground
/// surface) and the depth points: the top and centre of every sublayer and
/// the bottom of the last. Ends the run (status 2) when the profile needs
/// more sublayers than the tables hold.
void buildSublayers(ProblemData& data);

}  // namespace fsa
