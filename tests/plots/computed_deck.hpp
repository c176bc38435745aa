// Decks run in memory to their normal end, for the tests of the pictures.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "run/run_driver.hpp"

namespace fsa::testing_support {

inline std::string deckText(const std::filesystem::path& deck) {
  std::ifstream in(deck, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + deck.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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

/// The deck run in memory through every table, as a normal run does.
inline std::unique_ptr<MemoryRun> computedRun(const std::string& text) {
  auto memory = std::make_unique<MemoryRun>(text);
  RunContext run = memory->context();
  runProblem(run);
  return memory;
}

}  // namespace fsa::testing_support
