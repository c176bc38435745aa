/// \brief A deck read or run in memory for the Python module: nothing is
/// written anywhere, and every end is carried back as the command line
/// would state it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/problem_data.hpp"

namespace fsa {

/// How reading or running a deck ended early: the exit status the command
/// line would give, its "fsa: " line, and where in the deck the cause stood.
struct DeckRunEnd {
  int status = 0;
  std::string diagnostic;  ///< the whole line, "fsa: site.dat:5:9: ..."
  std::string file;        ///< the deck's name, empty when the end is not about the deck
  int32_t line = 0;        ///< 0: no line
  int32_t column = 0;      ///< 0: the whole line
  std::string item;        ///< "layer 1: unit weight", when the message names one
};

/// The outputs of a run that ended normally: the problem data and the
/// bytes of the report, the results data file and the progress file.
struct MemoryRunOutput {
  std::unique_ptr<ProblemData> data;
  std::string report;
  std::string results;
  std::string progress;
};

/// The deck's items read as a run reads them; a loaded area that fails its
/// checks ends the read as it ends the run. Throws DeckRunEnd.
std::unique_ptr<ProblemData> readDeckInMemory(const std::string& name, const std::string& text);

/// Every step of the run on the deck, on an arena of `jobs` threads (0: the
/// threading library's default). Throws DeckRunEnd.
MemoryRunOutput runDeckInMemory(const std::string& name, const std::string& text, int jobs);

/// The DeckRunEnd of a run's end on the deck `name`.
DeckRunEnd deckRunEnd(int status, const std::string& message, std::optional<SourcePosition> where,
                      const std::string& name);

}  // namespace fsa
