#include "records/whole_file.hpp"
#include "run/run_driver.hpp"

#ifdef FSA_WITH_MPI
#include "cluster/mpi_ranks.hpp"
#endif

namespace {

// The program's first code: the dynamic loader runs the executable's
// pre-initialisers before the initialisers of the libraries it links (MPI,
// TBB, the solver's), which take milliseconds. A signal in that time waits,
// blocked, for main to take it, rather than end the process with no line.
void blockInterruptsAtLoad(int, char**, char**) {
  fsa::blockInterrupts();
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const atLoad)(int, char**,
                                                                   char**) = blockInterruptsAtLoad;

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves the signals to one.
  fsa::endOnInterrupt();
#ifdef FSA_WITH_MPI
  const int status = fsa::runFsa(argc, argv, fsa::startMpiRanks);
#else
  const int status = fsa::runFsa(argc, argv);
#endif
  fsa::endingWith(status);
  return status;
}
