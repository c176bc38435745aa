/// \brief The pictures of a run that ended normally: the plan with the
/// settlement contours, and the depth profile of every settlement point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exports/results_csv.hpp"
#include "model/problem_data.hpp"
#include "plots/plan_grid.hpp"
#include "project/project_input.hpp"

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
  /// A project file: the plan's lines within its structures, named in the
  /// legend, and its points beyond the total limit ringed.
  const ProjectInput* project = nullptr;
};

/// A picture as drawn, for a page that embeds it.
struct DrawnPicture {
  std::string base;      ///< "STEM-plan", "STEM-profile-3", "STEM-time"
  int32_t position = 0;  ///< the profile's point (1..NP); 0 for the plan and the time picture
  std::string svg;       ///< the SVG text, as STEM-....svg holds it
};

/// Where the pictures go: files in a folder (SVG and PNG), the SVG texts
/// in memory, or both.
struct PictureTarget {
  std::optional<std::filesystem::path> folder;
  std::vector<DrawnPicture>* drawn = nullptr;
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

/// Draws one picture in both formats with renderPicture (`draw` makes its
/// PLplot calls) and writes folder/BASE.svg and folder/BASE.png. Throws
/// RunEnd{kExitRefused, ...} as drawPlots does.
void writePicture(const std::filesystem::path& folder, const std::string& base, int width,
                  int height, const std::function<void()>& draw);

/// The same into a target: both files in its folder, if any, and the SVG
/// appended to its list, if any (with `position`). Draws nothing for an
/// empty target.
void writePicture(const PictureTarget& target, const std::string& base, int32_t position, int width,
                  int height, const std::function<void()>& draw);

}  // namespace fsa
