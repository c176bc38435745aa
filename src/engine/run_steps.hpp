/// \brief The stress and settlement steps of a deck run, with their records.
///
/// The engine computes; these steps add what a run writes around it: one
/// progress record per load entry and settlement point, and the report's
/// warning block for every sublayer whose final pressure lies off its curve.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// For every load entry and settlement point (one progress record each),
/// adds the entry's stress at every depth point into pointStress, then
/// averages each sublayer by Simpson's rule into averageStress.
void computeStressIncrease(RunContext& run);

/// Reads each sublayer's strain under its final pressure off its curve and
/// turns the strain increase into a compression; sums the compressions of
/// each point. Writes a warning block to the report where the final
/// pressure lies below (or above) a point curve.
void computeSettlement(RunContext& run);

}  // namespace fsa
