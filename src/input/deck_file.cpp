/*
 * Loads a deck's bytes and, from such bytes, checks a requested grid layer against the deck's own
 * layer count, handing back refusals as text.
 */
#include "input/deck_file.hpp"

#include <utility>

#include "input/deck_reader.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "records/text_file.hpp"

namespace fsa {

DeckFile readDeckFile(const std::string& name) {
  TextFile file = loadTextFile(name, "a deck", kDeckLimits);
  // A refusal is passed on, not acted on here, so callers must look at it.
  return {std::move(file.bytes), std::move(file.refusal)};
}

std::string gridLayerRefusal(int32_t gridLayer, const std::string& deckName,
                             const std::string& bytes) {
  if (gridLayer <= 1) return {};
  MemoryRun memory(bytes);
  RunContext run = memory.context();
  try {
    readInputDeck(run);
  } catch (const RunEnd&) {
    // The counts may have been read before the deck failed further on.
  }
  const int32_t layers = memory.data->control.layerCount;
  // A count that is not positive gives no refusal; with 3 layers, 3 passes and 4 is refused.
  if (layers <= 0 || gridLayer <= layers) return {};
  return deckName + ": --grid-layer " + std::to_string(gridLayer) + " is beyond the deck's " +
         std::to_string(layers) + (layers == 1 ? " layer" : " layers") + "; nothing was run";
}

}  // namespace fsa
