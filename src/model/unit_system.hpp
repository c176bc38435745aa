/// \brief Unit factors and report labels for a unit system code.
#pragma once

#include <cstdint>

#include "model/problem_data.hpp"

namespace fsa {

inline constexpr int32_t kUnitSystemUS = 1;
inline constexpr int32_t kUnitSystemSI = 2;

/// Code 2 gives the S.I. absolute system; every other code computes and
/// prints in the U.S. gravitational system.
UnitSystem unitSystemFor(int32_t code);

}  // namespace fsa
