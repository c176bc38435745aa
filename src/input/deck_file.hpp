/// \brief A deck named on the command line, opened read-only before anything
/// is created: a typo creates no file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fsa {

/// The deck's bytes, or why it cannot be read.
struct DeckFile {
  std::optional<std::string> bytes;
  std::string refusal;  ///< "cannot open site.dta: No such file or directory"
};

/// Reads the whole deck without creating it; a folder, a missing file and
/// "-" (standard input is not read) are refused.
DeckFile readDeckFile(const std::string& name);

/// The plan's --grid-layer checked against the deck's layers before the run:
/// "site.dat: --grid-layer 9 is beyond the deck's 4 layers; nothing was
/// run", or empty (also when the deck cannot be read: its run says why).
/// A layer of 1 or less (0 when no plan is drawn) is never refused.
std::string gridLayerRefusal(int32_t gridLayer, const std::string& deckName,
                             const std::string& bytes);

}  // namespace fsa
