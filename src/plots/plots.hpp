/// \brief The pictures of a run that ended normally: the plan with the
/// settlement contours, and the depth profile of every settlement point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exports/results_csv.hpp"
#include "model/problem_data.hpp"
#include "plots/canvas/picture_target.hpp"
#include "plots/plan/plan_grid.hpp"
#include "project/project_structures.hpp"

namespace fsa {

struct PlotOptions {
  /// Picture nodes at least along the frame's longer side; the engine
  /// computes at most a third of its square, more where loads and contours are.
  int gridNodes = 81;
  int gridLayer = 1;  ///< layer at which the settlement of the grid points begins
  /// Show the progress of a long plan grid on standard error (a terminal).
  bool progressOnTerminal = false;
  /// A frame set by hand; by default the smallest that holds the loads,
  /// the points and the contour nearest zero, up to twice the usual frame.
  std::optional<PlanBox> extent;
  /// Each profile's settlement axis scaled to its own point; by default
  /// every profile of the deck shares one, so that sizes compare.
  bool profileScaleEach = false;
  /// A project file's structures as formed once for every output: the
  /// plan's lines within them, named in the legend, and its points beyond
  /// the total limit ringed; null without a project file.
  const ProjectView* project = nullptr;
};

/// Draws the plan and every profile as the overload below does, into the
/// target: the folder's files, and each picture's SVG appended to
/// target.drawn (the plan first, then the profiles in point order).
std::vector<GridNodeSettlement> drawPlots(const ProblemData& data, const PictureTarget& target,
                                          const std::string& stem, const PlotOptions& options);

/// Writes STEM-plan.svg/.png and STEM-profile-P.svg/.png (P = point position
/// 1..NP) into folder, which must exist. Throws RunEnd{kExitRefused, ...}
/// (records/run_end.hpp, endRun) when a file cannot be written or PLplot
/// fails. Runs the plan grid on the caller's oneTBB arena; draws from the
/// calling thread, one picture at a time. Returns every node of the plan
/// the engine computed, in the order computed.
std::vector<GridNodeSettlement> drawPlots(const ProblemData& data,
                                          const std::filesystem::path& folder,
                                          const std::string& stem, const PlotOptions& options);

}  // namespace fsa
