// Decks run in memory to their normal end, for the tests of the pictures.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/in_memory_run.hpp"

namespace fsa::testing_support {

/// The example deck examples/NAME/deck.dat.
inline std::string exampleDeck(const std::string& name) {
  return deckText(std::filesystem::path(FSA_EXAMPLES) / name / "deck.dat");
}

/// The deck text with its first `from` replaced by `to`; throws when the
/// deck has no such text, so that a changed example cannot make a test
/// check the wrong deck.
inline std::string edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("the deck has no '" + from + "'");
  return text.replace(at, from.size(), to);
}

}  // namespace fsa::testing_support
