/// \brief The one way a run ends early: a RunEnd carried to the driver.
#pragma once

#include <string>

namespace fsa {

/// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitDataCondition = 1;  ///< the data stops the run (explained in the report)
inline constexpr int kExitRefused = 2;        ///< refused input or an I/O failure

/// Thrown by any step that ends the run; the driver flushes what was written,
/// prints "fsa: <message>" on the console and exits with the status.
struct RunEnd {
  int status;
  std::string message;
};

[[noreturn]] inline void endRun(int status, std::string message) {
  throw RunEnd{status, std::move(message)};
}

}  // namespace fsa
