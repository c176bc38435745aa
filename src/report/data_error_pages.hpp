/// \brief The report of a deck whose loaded areas fail their checks.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Lists the areas with a wrong shape code, then those off every layer
/// boundary (each list only when it has entries), then the record "1".
void writeDataErrorPages(RunContext& run);

}  // namespace fsa
