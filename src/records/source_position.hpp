/// \brief Where in an input file a value stood: its line and byte column.
#pragma once

#include <cstdint>

namespace fsa {

/// Line and column count from 1, as editors and build tools do; a column of
/// 0 points at the whole line, a line of 0 at no line at all (an empty file).
struct SourcePosition {
  int32_t line = 0;
  int32_t column = 0;
};

}  // namespace fsa
