#include "run/run_driver.hpp"

#ifdef FSA_WITH_MPI
#include "cluster/mpi_ranks.hpp"
#endif

int main(int argc, char** argv) {
#ifdef FSA_WITH_MPI
  return fsa::runFsa(argc, argv, fsa::startMpiRanks);
#else
  return fsa::runFsa(argc, argv);
#endif
}
