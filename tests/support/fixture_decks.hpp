// Small decks that read and run cleanly, for the tables of cases that edit
// one line of them to show one fault.
#pragma once

#include <stdexcept>
#include <string>

namespace fsa::testing_support {

/// Two layers, a point curve and a slope curve, two points, a rectangle, a
/// circle and one pile.
inline const std::string kBaseDeck =
    "BASE DECK\n"
    "FOR THE BAD-DECK TABLE\n"
    "1\n"
    "2 2 2 2\n"
    "1 5.0 120.0 1 1.0\n"
    "2 10.0 110.0 2 1.0\n"
    "1 3\n"
    "CLAY\n"
    "1.0 0.1\n"
    "3.0 1.0\n"
    "6.0 10.0\n"
    "2 0\n"
    "SAND\n"
    "0.5\n"
    "1 0.0 0.0 1\n"
    "2 3.0 0.0 2\n"
    "RECT\n"
    "1 0.0 0.0 4.0 3.0 0.0 1.0 0.0\n"
    "CIRC\n"
    "2 3.0 3.0 2.0 0.0 0.0 0.5 5.0\n"
    "1\n"
    "2\n"
    "1 10.0 0.0 2.0 2.0 1.0 2.0 6.0 50.0\n";

/// One layer, one curve, two points, one rectangle, no piles: runs in a
/// blink.
inline const std::string kSmallDeck =
    "SMALL DECK\n"
    "FOR THE COMMAND-LINE TESTS\n"
    "1\n"
    "1 1 2 1\n"
    "1 4.0 120.0 1 1.0\n"
    "1 3\n"
    "CLAY\n"
    "1.0 0.1\n"
    "3.0 1.0\n"
    "6.0 10.0\n"
    "1 0.0 0.0 1\n"
    "2 2.0 1.0 1\n"
    "RECT\n"
    "1 0.0 0.0 4.0 3.0 0.0 1.0 0.0\n"
    "0\n"
    "1\n";

/// The text with the first occurrence of `from` replaced; a fixture that
/// no longer holds `from` is a fault of the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

}  // namespace fsa::testing_support
