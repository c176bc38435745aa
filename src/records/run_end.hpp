/// \brief The one way a run ends early: a RunEnd carried to the driver.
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
/// prints "fsa: <message>" on the console and exits with the status. An end
/// caused by the input deck carries the place in the deck that caused it,
/// which the driver puts in front of the message as DECK:LINE:COLUMN:.
struct RunEnd {
  int status;
  std::string message;
  std::optional<SourcePosition> inDeck;
};

[[noreturn]] inline void endRun(int status, std::string message) {
  throw RunEnd{status, std::move(message), std::nullopt};
}

/// Ends the run because of what the input deck holds at `where`.
[[noreturn]] inline void endRunAt(int status, SourcePosition where, std::string message) {
  throw RunEnd{status, std::move(message), where};
}

}  // namespace fsa
