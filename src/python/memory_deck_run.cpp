#include "python/memory_deck_run.hpp"

#include <tbb/task_arena.h>

#include <exception>
#include <new>

#include "engine/deck_run.hpp"
#include "engine/fork_join.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "run/file_set_run.hpp"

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
    output.data = std::move(memory.data);
    output.report = memory.report.contents();
    output.results = memory.results.contents();
    output.progress = memory.progress.contents();
  });
  return output;
}

}  // namespace fsa
