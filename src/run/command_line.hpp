/// \brief The command line: `fsa` with names.dat, or `fsa [OPTIONS] DECK...`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fsa {

/// Pictures and machine-readable results, written after a normal end only.
struct ExtraOutputs {
  std::optional<std::string> plotsDir;
  std::optional<std::string> jsonDir;
  std::optional<std::string> csvDir;
  int gridNodes = 81;  ///< plan grid nodes along the longer side
  int gridLayer = 1;   ///< layer at which the plan's virtual points start

  bool any() const { return plotsDir || jsonDir || csvDir; }
};

struct CommandLine {
  std::vector<std::string> decks;  ///< none: the four files come from names.dat
  std::optional<std::string> outputDir;
  int jobs = 1;  ///< decks run at once, and threads within one deck
  bool quiet = false;
  ExtraOutputs extras;
};

/// What parsing gave: options to run with, or an end right away (help and
/// version on standard output with status 0; a refused option with status
/// 2 and its one-line diagnostic, without the "fsa: " prefix).
struct ParsedCommandLine {
  std::optional<CommandLine> run;
  int status = 0;
  std::string output;
  std::string diagnostic;
};

ParsedCommandLine parseCommandLine(int argc, char** argv);

/// The CPUs this process may run on, from its affinity mask, within 1..64.
int availableCpus();

}  // namespace fsa
