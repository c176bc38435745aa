/// \brief The run driver: names.dat, the file set, the steps, the ends.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// The program: reads names.dat in the current directory, opens the input
/// deck, report, results data and progress files, runs every step and
/// returns the exit status (0 normal end, 1 a data condition ended the run,
/// 2 refused input or an I/O failure). Every non-zero end writes one line
/// "fsa: ..." on the standard error stream.
int runFsa(int argc, char** argv);

/// The main sequence on an open file set: reads the deck, computes and
/// writes every table. Ends early by throwing RunEnd.
void runProblem(RunContext& run);

}  // namespace fsa
