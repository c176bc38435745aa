/// \brief `fsa study STUDY`: read the study file and its deck, run every
/// sample, and write the samples, the statistics and the pictures.
#pragma once

#include "cluster/study_ranks.hpp"
#include "run/command_line.hpp"

namespace fsa {

/// Runs the study the command line names and returns the exit status: 0 the
/// study ran (samples the data stopped are counted, not failures); 2 a fault
/// in the study file, its items against the deck, an output that would
/// overwrite an input, or an I/O failure; the deck's own status when the deck
/// itself does not run. Every non-zero end writes one "fsa: " line.
///
/// The study runs on the ranks `startRanks` starts (this process alone, or
/// every rank of an MPI job): each runs its block of samples, rank 0 gathers
/// them and alone writes and reports, and every rank returns rank 0's
/// status. The files are the same whatever the ranks and threads.
int runStudyCommand(const CommandLine& line, const StartRanks& startRanks = startSingleRank);

}  // namespace fsa
