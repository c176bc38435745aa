/// \brief The run driver: names.dat, the file set, the steps, the ends.
#pragma once

#include "cluster/study_ranks.hpp"

namespace fsa {

/// The program: `fsa` reads names.dat in the current directory and runs the
/// deck it names; `fsa DECK...` runs each deck with output files named after
/// it. Returns the exit status (0 normal end, 1 a data condition ended the
/// run, 2 refused input or an I/O failure; the highest of several decks).
/// Every non-zero end writes one line "fsa: ..." on the standard error stream.
/// `fsa study` runs on the ranks `startRanks` starts (an MPI build passes
/// its own); nothing else uses them.
int runFsa(int argc, char** argv, const StartRanks& startRanks = startSingleRank);

}  // namespace fsa
