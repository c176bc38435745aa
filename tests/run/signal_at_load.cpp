// Preloaded into the program (LD_PRELOAD) by signal_at_start_test: sends the
// process the signal FSA_SIGNAL_AT_LOAD numbers while the libraries are
// initialised, before main, as a signal right after start does.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

[[gnu::constructor]] void signalAtLoad() {
  if (const char* number = std::getenv("FSA_SIGNAL_AT_LOAD")) {
    // To the process, as kill and a terminal send it, not to this thread.
    ::kill(::getpid(), std::atoi(number));
  }
}

}  // namespace
