#include "records/whole_file.hpp"
#include "run/run_driver.hpp"

#ifdef FSA_WITH_MPI
#include "cluster/mpi_ranks.hpp"
#endif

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
