/// \brief A run on a deck held in memory, its outputs kept in memory.
///
/// Lets the steps of a run be driven without touching the file system: by
/// the deck checker, the design study, the Python module, the fuzz targets,
/// the benchmarks and the tests.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "model/run_context.hpp"

namespace fsa {

struct MemoryRun {
  std::unique_ptr<ProblemData> data = std::make_unique<ProblemData>();
  InputFile deck;
  OutputFile report = OutputFile::inMemory(kReportUnit, "report");
  OutputFile results = OutputFile::inMemory(kResultsUnit, "results");
  OutputFile progress = OutputFile::inMemory(kProgressUnit, "progress");
  OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");

  /// The deck's text under the name its diagnostics give.
  explicit MemoryRun(std::string deckText = "", std::string deckName = "deck.dat")
      : deck(kDeckUnit, std::move(deckName), std::move(deckText)) {}

  RunContext context() { return RunContext{*data, deck, report, results, progress, console}; }
};

}  // namespace fsa
