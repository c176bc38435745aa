/// \brief Dividing the soil profile into half-unit computation sublayers.
#pragma once

#include <cstdint>
#include <vector>

#include "model/problem_data.hpp"

namespace fsa {

/// Makes the sublayers (0.5 length units thick, counted from the ground
/// surface) and the depth points: the top and centre of every sublayer and
/// the bottom of the last. Ends the run (status 2) when the profile needs
/// more sublayers than the tables hold.
void buildSublayers(ProblemData& data);

/// The layer (position 1..NL) each sublayer was cut from, entry s for
/// sublayer s (entry 0 unused), as buildSublayers recorded it.
std::vector<int32_t> sublayerLayers(const ProblemData& data);

}  // namespace fsa
