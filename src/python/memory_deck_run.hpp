/// \brief A deck read or run in memory for the Python module: nothing is
/// written anywhere, and every end is carried back as the command line
/// would state it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/problem_data.hpp"

namespace fsa {

/// The outputs of a run that ended normally: the problem data and the
/// bytes of the report, the results data file and the progress file.
struct MemoryRunOutput {
  std::unique_ptr<ProblemData> data;
  std::string report;
  std::string results;
  std::string progress;
};

/// The deck's items read as a run reads them; a loaded area that fails its
/// checks ends the read as it ends the run. Throws the RunEnd the command
/// line ends with, named for the deck `name` (placedInDeck).
std::unique_ptr<ProblemData> readDeckInMemory(const std::string& name, const std::string& text);

/// Every step of the run on the deck, on an arena of `jobs` threads (0: the
/// threading library's default). Throws as readDeckInMemory does.
MemoryRunOutput runDeckInMemory(const std::string& name, const std::string& text, int jobs);

}  // namespace fsa
