/// \brief The pictures of a study: the PLplot calls that draw a histogram,
/// a tornado and a design drawing, and the entry point that writes them all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "plots/canvas/picture_target.hpp"
#include "plots/study/study_drawing.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"
#include "studies/study_statistics.hpp"

namespace fsa {

inline constexpr int kStudyWidth = 1600;  ///< pixels
inline constexpr int kStudyHeight = 1000;

/// The tornado's height: a row for each item, the page never lower than
/// the other pictures.
int tornadoHeight(const TornadoDrawing& drawing);

/// Each draws its picture on the page PLplot has just started (see
/// renderPicture); the tornado's page is tornadoHeight high.
void drawHistogramPicture(const HistogramDrawing& drawing);
void drawTornadoPicture(const TornadoDrawing& drawing);
void drawDesignPicture(const DesignDrawing& drawing);

/// Writes into folder, as SVG and PNG: STEM-histogram-P for each chosen
/// point (P its position 1..NP, as the profile pictures are numbered),
/// STEM-tornado, and for a sweep of one or two items STEM-design; with a
/// time file STEM-t90-histogram-P (and with a surcharge
/// STEM-removal-histogram-P) for each chosen point and for a sweep
/// STEM-design-t90, the time to 90 % against the swept value. Without
/// a sample that ended normally there is nothing to draw and nothing is
/// written. Returns the names of the files written, in the order written.
/// Throws RunEnd{kExitRefused, ...} as writePicture does. The caller holds the
/// plotting lock: PLplot has one state. With `drawn`, each picture's SVG
/// is appended to it as well (a histogram with its point's position), for
/// the study's page.
std::vector<std::string> drawStudyPlots(const ProblemData& base, const StudyInput& study,
                                        const StudyResults& results,
                                        const StudyStatistics& statistics,
                                        const std::filesystem::path& folder,
                                        const std::string& stem,
                                        std::vector<DrawnPicture>* drawn = nullptr);

}  // namespace fsa
