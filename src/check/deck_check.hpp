/// \brief Checking a deck for what reads without error but is most likely a
/// slip: values left over, a decimal comma, layers that do not go down.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "records/source_position.hpp"

namespace fsa {

/// One finding of the deck checker: where it stands and what it is.
struct DeckWarning {
  SourcePosition where;
  std::string text;
};

/// Reads the deck held in `bytes` as a run would (in memory: nothing is
/// written anywhere), without computing anything beyond reading, sublayers
/// and soil state, and returns what reads but is most likely a mistake, in
/// deck order (by line, then column). A deck that cannot be read ends with
/// RunEnd exactly as a run would (status, message, its place in the deck).
std::vector<DeckWarning> checkDeck(const std::string& deckName, std::string bytes);

/// What checking a deck found: its warnings, and the end a run of it would
/// meet before computing anything (a deck that cannot be read, a data
/// condition), with the warnings met up to there.
struct DeckCheck {
  std::vector<DeckWarning> warnings;
  std::optional<RunEnd> end;
};
DeckCheck inspectDeck(const std::string& deckName, std::string bytes);

}  // namespace fsa
