/// \brief Report Tables 1 to 3: control parameters, sublayers, curves.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Writes the first page (Tables 1 and 2) and the Table 3 pages. Every curve
/// pressure is checked as its point is listed; a pressure not greater than
/// zero is followed by the error block and ends the run (status 1).
void writeSoilTables(RunContext& run);

}  // namespace fsa
