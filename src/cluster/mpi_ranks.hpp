/// \brief The ranks of an MPI job (MPI_COMM_WORLD), for a study started by
/// mpirun or a scheduler: `mpirun -n R fsa study STUDY.toml`.
#pragma once

#include <memory>

#include "cluster/study_ranks.hpp"

namespace fsa {

/// Starts MPI (only the thread that calls this talks to it; the samples run
/// on the threading library's workers) and ends it when the ranks are
/// destroyed. Run on its own, without mpirun or a scheduler's launch, the
/// program is rank 0 of 1 and MPI is not started.
std::unique_ptr<StudyRanks> startMpiRanks();

}  // namespace fsa
