/// \brief The pictures of a run that ended normally: the plan with the
/// settlement contours, and the depth profile of every settlement point.
#pragma once

#include <filesystem>
#include <string>

#include "model/problem_data.hpp"

namespace fsa {

struct PlotOptions {
  int gridNodes = 81;  ///< plan grid nodes along the longer side
  int gridLayer = 1;   ///< layer at which the settlement of the grid points begins
  /// Show the progress of a long plan grid on standard error (a terminal).
  bool progressOnTerminal = false;
};

/// Writes STEM-plan.svg/.png and STEM-profile-P.svg/.png (P = point position
/// 1..NP) into folder, which must exist. Throws RunEnd{kExitRefused, ...}
/// (records/run_end.hpp, endRun) when a file cannot be written or PLplot
/// fails. Runs the plan grid on the caller's oneTBB arena; draws from the
/// calling thread, one picture at a time.
void drawPlots(const ProblemData& data, const std::filesystem::path& folder,
               const std::string& stem, const PlotOptions& options);

}  // namespace fsa
