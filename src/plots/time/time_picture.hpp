/// \brief The time-settlement picture: the PLplot calls that draw a
/// TimeDrawing, and the entry point that writes it beside the run's other
/// pictures.
#pragma once

#include <filesystem>
#include <string>

#include "model/problem_data.hpp"
#include "plots/canvas/picture_target.hpp"
#include "plots/time/time_drawing.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

inline constexpr int kTimeWidth = 1600;  ///< pixels
inline constexpr int kTimeHeight = 1000;

/// Draws the picture on the page PLplot has just started (see renderPicture).
void drawTimePicture(const TimeDrawing& drawing);

/// Writes folder/STEM-time.svg and folder/STEM-time.png, the settlement of
/// every point of `data` against time. Throws RunEnd{kExitRefused, ...} as
/// writePicture does. The caller holds the plotting lock: PLplot has one state.
void drawTimePlot(const ProblemData& data, const TimeSettlement& history,
                  const std::filesystem::path& folder, const std::string& stem);

/// The same into a target (plots/canvas/picture_target.hpp): its folder's files and its list.
void drawTimePlot(const ProblemData& data, const TimeSettlement& history,
                  const PictureTarget& target, const std::string& stem);

}  // namespace fsa
