/// \brief `fsa fit FIT`: read the fit file, its deck, time file and
/// readings, fit, and write the fit's files (or the fitted deck and time
/// file).
#pragma once

#include "run/command_line.hpp"

namespace fsa {

/// Runs the fit the command line names and returns the exit status: 0 the
/// fit ran; 2 a fault in the fit file, the readings, the time file or the
/// items against the deck, an output that would overwrite an input, or an
/// I/O failure; the deck's own status when the deck itself does not run.
/// Every non-zero end writes one "fsa: " line.
int runFitCommand(const CommandLine& line);

}  // namespace fsa
