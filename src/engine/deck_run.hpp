/// \brief The run of one deck on an open set of channels: the sequence of
/// steps from reading the deck to the report's last line, and the part of it
/// that reads the deck and settles the soil without loading it.
///
/// The command line, the Python module, the design study and the deck
/// checker all run a deck through these; none repeats a step.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Whether a deck whose loaded areas fail their checks writes the report's
/// data-error pages before its run ends (a run does; the deck checker and
/// the Python module's read do not).
enum class DataErrorPages : bool { skip, write };

/// Reads the deck; loaded areas of the wrong shape or off the boundary end
/// the run as a data condition (RunEnd, status 1), after their pages when
/// `pages` says so.
void readRunDeck(RunContext& run, DataErrorPages pages);

/// readRunDeck, then the sublayers, the soil's initial state and the soil
/// tables of the report: every step that may refuse the deck before a load
/// is applied (the curve pressures are refused as the soil tables list
/// them).
void runDeckToSoilTables(RunContext& run, DataErrorPages pages);

/// The whole run: runDeckToSoilTables with the data-error pages, then the
/// load tables, the stress increase, the settlement and the report's end.
/// Ends early by throwing RunEnd.
void runDeck(RunContext& run);

}  // namespace fsa
