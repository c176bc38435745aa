#include "exports/deck_slips.hpp"

#include <cstddef>

#include "check/deck_check.hpp"
#include "exports/off_curve_sublayers.hpp"

namespace fsa {

std::string slipLines(const ProblemData& data, const std::string& deckName,
                      const std::string& deckBytes) {
  std::string lines;
  // Each point's sublayers off their curves: the report's warning blocks.
  if (const std::size_t off = offCurveSublayers(data).size(); off > 0) {
    lines +=
        "fsa: " + deckName + ": " + std::to_string(off) +
        (off == 1 ? " sublayer lies outside its curve" : " sublayers lie outside their curves") +
        " (report, Warnings)\n";
  }
  // The deck read cleanly, so the check meets no end of its own.
  const DeckCheck check = inspectDeck(deckName, deckBytes);
  if (const std::size_t count = check.warnings.size(); count > 0) {
    lines += "fsa: " + deckName + ": " + std::to_string(count) +
             (count == 1 ? " warning; fsa check " + deckName + " lists it"
                         : " warnings; fsa check " + deckName + " lists them") +
             "\n";
  }
  return lines;
}

}  // namespace fsa
