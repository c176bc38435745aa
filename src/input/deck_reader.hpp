/// \brief Reading the input deck into the problem data, with its console echo.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Reads the whole deck in one pass: title, unit system, counts, soil layers,
/// compressibility curves, settlement points, loaded areas (checked as they
/// are read) and the pile foundation, echoing most values to the console.
///
/// Returns early, right after the loaded areas, when one of them fails its
/// checks (the data-error lists are then not empty). Ends the run itself on a
/// curve with more than 48 points (status 1), on counts beyond the table
/// capacities or negative, and on a curve index outside 1..NC (status 2).
void readInputDeck(RunContext& run);

}  // namespace fsa
