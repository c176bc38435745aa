/// \brief The pictures of a fit: STEM-fit-P (a plate's readings, the fitted
/// curve and its band, the unfitted prediction, Asaoka's final) and
/// STEM-asaoka-P (Asaoka's construction), each .svg and .png.
#pragma once

#include <filesystem>
#include <string>

#include "plots/fit/fit_drawing.hpp"

namespace fsa {

inline constexpr int kFitWidth = 1400;  ///< pixels
inline constexpr int kFitHeight = 900;
inline constexpr int kAsaokaSize = 900;

void drawFitPicture(const FitPlateDrawing& drawing);
void drawAsaokaPicture(const AsaokaDrawing& drawing);

/// Writes folder/STEM-fit-P.svg/.png, P the plate's point number. The
/// caller holds the plotting lock.
void writeFitPicture(const FitPlateDrawing& drawing, const std::filesystem::path& folder,
                     const std::string& stem);
void writeAsaokaPicture(const AsaokaDrawing& drawing, const std::filesystem::path& folder,
                        const std::string& stem);

}  // namespace fsa
