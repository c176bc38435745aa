/// \brief `fsa study STUDY`: read the study file and its deck, run every
/// sample, and write the samples, the statistics and the pictures.
#pragma once

#include "run/command_line.hpp"

namespace fsa {

/// Runs the study the command line names and returns the exit status: 0 the
/// study ran (samples the data stopped are counted, not failures); 2 a fault
/// in the study file, its items against the deck, an output that would
/// overwrite an input, or an I/O failure; the deck's own status when the deck
/// itself does not run. Every non-zero end writes one "fsa: " line.
int runStudyCommand(const CommandLine& line);

}  // namespace fsa
