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

/// "site.dat: 2 warnings; --strict runs no deck that fsa check warns about;
/// nothing was run": why --strict refused a deck.
std::string strictRefusal(const std::string& deckName, int warnings);

/// "2 of 3 decks failed: b.dat (2), c.dat (1)", or empty when none did:
/// the line that closes a command line of several decks.
struct DeckEnd {
  std::string deck;
  int status = 0;
};
std::string failedDecksLine(const std::vector<DeckEnd>& ends);

}  // namespace fsa
