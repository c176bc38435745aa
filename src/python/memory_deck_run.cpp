/*
 * Reads or runs a deck held as a string, collecting its outputs in a MemoryRun whose contents are
 * taken out before it is destroyed. Both entry points pass their work through one wrapper, which
 * settles how a failure reaches the caller.
 */
#include "python/memory_deck_run.hpp"

#include <tbb/task_arena.h>

#include <exception>
#include <new>

#include "engine/deck_run.hpp"
#include "engine/fork_join.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

template <typename Work>
void endingAsTheCommandLine(const std::string& name, const Work& work) {
  // Exceptions other than these two pass through unchanged.
  try {
    work();
  } catch (const RunEnd& end) {
    throw placedInDeck(end, name);
  } catch (const std::bad_alloc&) {
    throw RunEnd{kExitRefused, "out of memory"};
  }
}

}  // namespace

std::unique_ptr<ProblemData> readDeckInMemory(const std::string& name, const std::string& text) {
  std::unique_ptr<ProblemData> data;
  endingAsTheCommandLine(name, [&] {
    MemoryRun memory(text, name);
    memory.console.discardRecords();
    RunContext run = memory.context();
    readRunDeck(run, DataErrorPages::skip);
    data = std::move(memory.data);
  });
  return data;
}

MemoryRunOutput runDeckInMemory(const std::string& name, const std::string& text, int jobs) {
  MemoryRunOutput output;
  endingAsTheCommandLine(name, [&] {
    MemoryRun memory(text, name);
    memory.console.discardRecords();
    RunContext run = memory.context();
    if (jobs > 0) {
      tbb::task_arena arena(jobs);
      // The exception leaves the arena as a pointer and is rethrown on the calling thread with its
      // own type, so the wrapper's handlers still match it.
      std::exception_ptr failure;
      executeInArena(arena, [&] {
        try {
          runDeck(run);
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (failure) std::rethrow_exception(failure);
    } else {
      runDeck(run);
    }
    // Reached only after a normal end; a throw hands over no partial output.
    output.data = std::move(memory.data);
    output.report = memory.report.contents();
    output.results = memory.results.contents();
    output.progress = memory.progress.contents();
  });
  return output;
}

}  // namespace fsa
