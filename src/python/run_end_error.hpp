/// \brief The Python exceptions of a run's end: DeckError and
/// DataConditionError, made from a RunEnd's status, message and place.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "records/run_end.hpp"

namespace fsa {

/// Adds DeckError and DataConditionError to the module, and translates
/// every RunEnd that leaves a bound function into one of them.
void bindRunEnds(pybind11::module_& module);

/// Raises the exception of the end: DataConditionError for status 1, else
/// DeckError; str() is the command line's line, "fsa: " and the message,
/// and `file`, `line`, `column`, `item` are the end's place (None where it
/// has none). Needs the interpreter's lock.
[[noreturn]] void raiseRunEnd(const RunEnd& end);

/// Raises DeckError with "fsa: " and the message, naming no place.
[[noreturn]] void raiseRefusal(const std::string& message);

}  // namespace fsa
