/// \brief The depth profile picture: the PLplot calls that draw a
/// ProfileDrawing.
#pragma once

#include "plots/profile/profile_drawing.hpp"

namespace fsa {

inline constexpr int kProfileWidth = 1200;  ///< pixels
inline constexpr int kProfileHeight = 1600;

/// Draws the profile on the page PLplot has just started (see renderPicture).
void drawProfilePicture(const ProfileDrawing& profile);

}  // namespace fsa
