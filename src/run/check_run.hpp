/// \brief `fsa check DECK...`, and the same check before a run with --strict.
#pragma once

#include <string>
#include <vector>

#include "run/command_line.hpp"

namespace fsa {

/// Reads each deck as a run would and prints what looks like a slip as
/// "FILE:LINE:COL: warning: TEXT" on standard output (FILE as given; -q
/// leaves these lines out). Runs nothing and writes no file. Ends, when
/// anything was found, with one line on standard error: "fsa: N warnings",
/// and with several decks of which some cannot be read, the decks that
/// failed. Returns 0 clean, 1 warnings, 2 a deck that cannot be read.
int runDeckChecks(const CommandLine& line);

/// The warnings of one deck held in memory, as lines "FILE:LINE:COL:
/// warning: TEXT\n", also those met before a point where its run would end;
/// empty when it checks clean.
std::string strictWarnings(const std::string& deckName, const std::string& bytes, int& count);

}  // namespace fsa
