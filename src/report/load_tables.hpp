/// \brief Report Tables 4 and 5: settlement points, loaded areas, piles.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Writes Table 4, the loaded-area pages of Table 5 with the load section of
/// the results data file alongside, and the pile-foundation page.
void writeLoadTables(RunContext& run);

}  // namespace fsa
