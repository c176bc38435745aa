/// \brief The plan picture: the PLplot calls that draw a PlanDrawing.
#pragma once

#include "plots/plan/plan_drawing.hpp"

namespace fsa {

inline constexpr int kPlanWidth = 1600;  ///< pixels
inline constexpr int kPlanHeight = 1200;

/// Draws the plan on the page PLplot has just started (see renderPicture).
void drawPlanPicture(const PlanDrawing& plan);

}  // namespace fsa
