// Fuzzes the deck checker on arbitrary bytes: it must end in warnings or in
// the RunEnd a run would end with, and every warning must point into the
// file (a line it has, a column within that line or 0 for the whole line).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check/deck_check.hpp"
#include "records/run_end.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fsa;
  const std::string deck(reinterpret_cast<const char*>(bytes), size);
  // Line lengths in bytes; a last line without a line feed counts as a line.
  std::vector<std::size_t> lengths;
  std::size_t start = 0;
  for (std::size_t k = 0; k < deck.size(); ++k) {
    if (deck[k] == '\n') {
      lengths.push_back(k - start);
      start = k + 1;
    }
  }
  if (start < deck.size() || lengths.empty()) lengths.push_back(deck.size() - start);
  try {
    for (const DeckWarning& warning : checkDeck("deck.dat", deck)) {
      const SourcePosition where = warning.where;
      if (where.line < 1 || static_cast<std::size_t>(where.line) > lengths.size()) __builtin_trap();
      if (where.column < 0) __builtin_trap();
      if (static_cast<std::size_t>(where.column) > lengths[where.line - 1] + 1) __builtin_trap();
      if (warning.text.empty()) __builtin_trap();
    }
  } catch (const RunEnd& end) {
    if (end.status != kExitDataCondition && end.status != kExitRefused) __builtin_trap();
  }
  return 0;
}
