/// \brief The threads of a run: `--jobs N` of them, whatever the CPUs.
#pragma once

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <cstddef>

namespace fsa {

/// An arena of `jobs` threads. The threading library warns on standard error
/// when an arena asks for more threads than the process may use (more jobs
/// than CPUs, or a CPU mask from taskset); raising its limit to the jobs
/// asked for keeps the console exactly as it is on one job. The results do
/// not depend on the number of threads.
struct RunThreads {
  explicit RunThreads(int jobs)
      : limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(jobs)),
        arena(jobs) {}

  tbb::global_control limit;
  tbb::task_arena arena;
};

}  // namespace fsa
