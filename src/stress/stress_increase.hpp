/// \brief The vertical stress increase below every settlement point.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// For every load entry and settlement point (one progress record each),
/// adds the entry's stress at every depth point into pointStress, then
/// averages each sublayer by Simpson's rule into averageStress.
void computeStressIncrease(RunContext& run);

}  // namespace fsa
