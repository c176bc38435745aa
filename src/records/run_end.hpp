/// \brief The one way a run ends early: a RunEnd carried to the driver,
/// with the place in the input that caused it.
#pragma once

#include <optional>
#include <string>

#include "records/source_position.hpp"

namespace fsa {

/// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitDataCondition = 1;  ///< the data stops the run (explained in the report)
inline constexpr int kExitRefused = 2;        ///< refused input or an I/O failure

/// Thrown by any step that ends the run; the driver flushes what was written,
/// prints "fsa: <message>" on the console and exits with the status.
///
/// An end caused by an input file carries its place as data as well as in
/// the message: the file, the line and column, and the item at fault (the
/// key of a TOML file, the column of a readings file, "layer 1: unit
/// weight" in a deck), so that the Python module and a study can name it
/// without reading the text back. A reader that knows its file raises
/// through endRunIn, which writes the message "FILE:LINE:COL: text (item)".
/// The steps that read and check an input deck know only the position in
/// the deck (`file` empty, the message without its place): the sublayers and
/// the report's checks see the problem data, which holds no file name, and a
/// study's sample runs a deck the engineer never wrote. Whoever runs the
/// deck names it once, with placedInDeck, which puts the place in front.
struct RunEnd {
  int status;
  std::string message;  ///< the diagnostic after "fsa: " (a deck's not yet named lacks its place)
  std::optional<SourcePosition> where = std::nullopt;  ///< line and column in the file
  std::string file = {};  ///< the file at fault; empty for none, or a deck not yet named
  std::string item = {};  ///< the item at fault; empty for none

  /// A position in the deck that whoever runs the deck is yet to name.
  bool awaitsDeckName() const { return where.has_value() && file.empty(); }
};

/// "deck.dat:14:9: ", or "deck.dat:14: " for a whole line (column 0), or
/// "deck.dat: " for no line: where a diagnostic about a file points.
std::string placeText(const std::string& file, SourcePosition where);

/// "FILE:LINE:COL: text (item)", the item's parentheses left out when there
/// is none.
std::string placedText(const std::string& file, SourcePosition where, const std::string& text,
                       const std::string& item = {});

[[noreturn]] inline void endRun(int status, std::string message) {
  throw RunEnd{status, std::move(message)};
}

/// Ends the run because of what the input deck holds at `where`; `item`
/// names the item at fault when the message names one (inside its text).
[[noreturn]] inline void endRunAt(int status, SourcePosition where, std::string message,
                                  std::string item = {}) {
  throw RunEnd{status, std::move(message), where, {}, std::move(item)};
}

/// Ends the run because of what `file` holds at `where`, with the message
/// "FILE:LINE:COL: text (item)".
[[noreturn]] void endRunIn(int status, const std::string& file, SourcePosition where,
                           const std::string& text, const std::string& item = {});

/// The end named for the deck `deck` it was met in: an end that awaits the
/// deck's name gets it, and its place in front of its message; any other is
/// returned as it is.
RunEnd placedInDeck(RunEnd end, const std::string& deck);

}  // namespace fsa
