/// \brief Settlement of every sublayer and every settlement point.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Reads each sublayer's strain under its final pressure off its curve and
/// turns the strain increase into a compression; sums the compressions of
/// each point. Writes a warning block to the report where the final
/// pressure lies below (or above) a point curve.
void computeSettlement(RunContext& run);

}  // namespace fsa
