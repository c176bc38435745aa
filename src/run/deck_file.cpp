/*
 * Loads a deck whole into memory and tests a requested grid layer against those same bytes, so a
 * deck can be refused before its run creates a file. Both steps hand failure back as text for the
 * caller to print.
 */
#include "run/deck_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input/deck_reader.hpp"
#include "model/memory_run.hpp"
#include "records/input_file.hpp"
#include "records/run_end.hpp"

namespace fsa {

DeckFile readDeckFile(const std::string& name) {
  DeckFile deck;
  if (name == "-") {
    deck.refusal = "cannot open -: a deck is read from a file, not from standard input";
    return deck;
  }
  auto refuse = [&](const char* verb, int error) {
    deck.refusal = std::string("cannot ") + verb + " " + name + ": " + std::strerror(error);
    return deck;
  };
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse("open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Opening a folder read-only succeeds, so it is caught here. If fstat fails, the zeroed info
    // is no folder and errno is kept before close can change it.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse("open", error);
  }
  std::string bytes;
  if (const int error = readAllBytes(fd, bytes); error != 0) {
    ::close(fd);
    return refuse("read", error);
  }
  ::close(fd);
  // Set only after a full read: an empty file gives an empty string, a failure leaves bytes unset.
  deck.bytes = std::move(bytes);
  return deck;
}

std::string gridLayerRefusal(const ExtraOutputs& extras, const std::string& deckName,
                             const std::string& bytes) {
  if (!extras.plotsDir || extras.gridLayer <= 1) return {};
  MemoryRun memory(bytes);
  RunContext run = memory.context();
  try {
    readInputDeck(run);
  } catch (const RunEnd&) {
    // The counts may have been read before the deck failed further on.
  }
  const int32_t layers = memory.data->control.layerCount;
  // Layer 4 of a 3-layer deck is refused, layer 3 passes; without a positive count nothing is
  // refused here.
  if (layers <= 0 || extras.gridLayer <= layers) return {};
  return deckName + ": --grid-layer " + std::to_string(extras.gridLayer) +
         " is beyond the deck's " + std::to_string(layers) + (layers == 1 ? " layer" : " layers") +
         "; nothing was run";
}

}  // namespace fsa
