/// \brief Load entries: loaded areas and pile entries, and the rules they obey.
///
/// Entries 1..NA are the loaded areas of the deck, entries NA+1..NA+NPILE the
/// piles; the stress loop walks them in that order and tells them apart by
/// their shape code.
#pragma once

#include <cstdint>

#include "model/problem_data.hpp"

namespace fsa {

inline constexpr int32_t kShapeRectangle = 1;
inline constexpr int32_t kShapeCircle = 2;
inline constexpr int32_t kShapePile = 3;

/// A loaded area must be a rectangle or a circle.
bool hasValidShape(const LoadedArea& area);

/// A loaded area must act exactly at a layer boundary depth b(0..NL) (no
/// tolerance: the held values are compared).
bool isAtLayerBoundary(const LoadedArea& area, const ProblemData& data);

/// Applies both rules to loaded area m, listing it where it fails.
void checkLoadedArea(ProblemData& data, int32_t m);

/// Prepares entry NA + k for pile k of the foundation: shape 3, the
/// foundation's pile kind, no slope and a blank identifier.
LoadedArea& makePileEntry(ProblemData& data, int32_t k);

}  // namespace fsa
