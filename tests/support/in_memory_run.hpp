// A deck run in memory through every table, as a normal run does, for the
// tests of what is made from the results (exports, pictures).
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/deck_run.hpp"
#include "model/memory_run.hpp"

namespace fsa::testing_support {

inline std::string deckText(const std::filesystem::path& deck) {
  std::ifstream in(deck, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + deck.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The deck run in memory; a run that does not end normally throws RunEnd.
inline std::unique_ptr<MemoryRun> computedRun(const std::string& text) {
  auto memory = std::make_unique<MemoryRun>(text);
  RunContext run = memory->context();
  runDeck(run);
  return memory;
}

}  // namespace fsa::testing_support
