#include "python/memory_deck_run.hpp"

#include <tbb/task_arena.h>

#include <exception>
#include <new>

#include "engine/fork_join.hpp"
#include "input/deck_reader.hpp"
#include "records/input_file.hpp"
#include "records/output_file.hpp"
#include "records/run_end.hpp"
#include "run/run_driver.hpp"

namespace fsa {

namespace {

/// The in-memory channels of one run.
struct Channels {
  InputFile deck;
  OutputFile report = OutputFile::inMemory(kReportUnit, "report");
  OutputFile results = OutputFile::inMemory(kResultsUnit, "results");
  OutputFile progress = OutputFile::inMemory(kProgressUnit, "progress");
  OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");

  Channels(const std::string& name, const std::string& text) : deck(kDeckUnit, name, text) {
    console.discardRecords();
  }
  RunContext context(ProblemData& data) {
    return RunContext{data, deck, report, results, progress, console};
  }
};

template <typename Work>
void endingAsTheCommandLine(const std::string& name, const Work& work) {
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
  auto data = std::make_unique<ProblemData>();
  endingAsTheCommandLine(name, [&] {
    Channels channels(name, text);
    RunContext run = channels.context(*data);
    readInputDeck(run);
    if (!data->wrongShapeAreas.empty() || !data->offBoundaryAreas.empty()) endWithDataErrors(*data);
  });
  return data;
}

MemoryRunOutput runDeckInMemory(const std::string& name, const std::string& text, int jobs) {
  MemoryRunOutput output;
  output.data = std::make_unique<ProblemData>();
  endingAsTheCommandLine(name, [&] {
    Channels channels(name, text);
    RunContext run = channels.context(*output.data);
    if (jobs > 0) {
      tbb::task_arena arena(jobs);
      std::exception_ptr failure;
      executeInArena(arena, [&] {
        try {
          runProblem(run);
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (failure) std::rethrow_exception(failure);
    } else {
      runProblem(run);
    }
    output.report = channels.report.contents();
    output.results = channels.results.contents();
    output.progress = channels.progress.contents();
  });
  return output;
}

}  // namespace fsa
