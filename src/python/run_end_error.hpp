/// \brief The Python exceptions of a run's end: DeckError and
/// DataConditionError, made from a RunEnd's status, message and place.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "records/run_end.hpp"

namespace fsa {

/// Adds DeckError and DataConditionError to the module, and translates
/// every RunEnd that leaves a bound function into one of them, the one place
/// the module does: DataConditionError for status 1, else DeckError; str()
/// is the command line's line, "fsa: " and the message, and `file`, `line`,
/// `column` and `item` are the end's place, None where it has none. A bound
/// function that ends as the command line would throws the RunEnd (endRun,
/// or the end a library function threw).
void bindRunEnds(pybind11::module_& module);

}  // namespace fsa
