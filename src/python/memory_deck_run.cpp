/*
 * Reads or runs a deck held in a string, with its outputs in memory, and turns an early end into a
 * thrown DeckRunEnd. Both entry points build fresh channels, hand them to the run code as one
 * context, and do so inside a wrapper that translates RunEnd and memory exhaustion. The
 * ProblemData is made outside the channels, so it outlasts them and goes back to the caller.
 */
#include "python/memory_deck_run.hpp"

#include <tbb/task_arena.h>

#include <exception>
#include <new>

#include "engine/fork_join.hpp"
#include "input/deck_reader.hpp"
#include "records/input_file.hpp"
#include "records/output_file.hpp"
#include "records/run_end.hpp"
#include "run/file_set_run.hpp"
#include "run/run_driver.hpp"

namespace fsa {

namespace {

/// The item a reader's message names at its end, "(layer 1: unit weight)"
/// or "(layer 1: unit weight; the record began on line 4, ...)".
std::string namedItem(const std::string& message) {
  if (message.empty() || message.back() != ')') return {};
  const std::size_t open = message.rfind(" (");
  if (open == std::string::npos) return {};
  std::string inside = message.substr(open + 2, message.size() - open - 3);
  inside = inside.substr(0, inside.find(';'));
  return inside.find(": ") == std::string::npos ? std::string() : inside;
}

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
    throw deckRunEnd(end.status, end.message, end.inDeck, name);
  } catch (const std::bad_alloc&) {
    throw deckRunEnd(kExitRefused, "out of memory", std::nullopt, name);
  }
}

}  // namespace

DeckRunEnd deckRunEnd(int status, const std::string& message, std::optional<SourcePosition> where,
                      const std::string& name) {
  DeckRunEnd end;
  end.status = status;
  end.diagnostic = "fsa: " + runEndDiagnostic(RunEnd{status, message, where}, name);
  if (where) {
    end.file = name;
    end.line = where->line;
    end.column = where->column;
  }
  end.item = namedItem(message);
  return end;
}

std::unique_ptr<ProblemData> readDeckInMemory(const std::string& name, const std::string& text) {
  auto data = std::make_unique<ProblemData>();
  endingAsTheCommandLine(name, [&] {
    Channels channels(name, text);
    RunContext run = channels.context(*data);
    readInputDeck(run);
    // Faulty loaded areas are collected in the data while the deck is read, so a read that
    // returned normally can still have to end here.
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
      // The exception is caught inside the arena's task and rethrown outside it, so the handlers
      // around this lambda still receive the original RunEnd or bad_alloc.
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
    // Reached only when runProblem returned normally; after an early end the partial outputs go
    // away with the channels.
    output.report = channels.report.contents();
    output.results = channels.results.contents();
    output.progress = channels.progress.contents();
  });
  return output;
}

}  // namespace fsa
