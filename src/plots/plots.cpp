/*
 * Computes the settlement field of the plan once, draws the plan from it and then one profile per
 * settlement point, and hands the computed grid nodes back to the caller.
 */
#include "plots/plots.hpp"

#include "input/deck_reader.hpp"
#include "plots/plan/plan_drawing.hpp"
#include "plots/plan/plan_picture.hpp"
#include "plots/profile/profile_drawing.hpp"
#include "plots/profile/profile_picture.hpp"

namespace fsa {

std::vector<GridNodeSettlement> drawPlots(const ProblemData& data, const PictureTarget& target,
                                          const std::string& stem, const PlotOptions& options) {
  PlanFieldRequest request = planFieldRequest(data, options.gridNodes);
  request.extent = options.extent;
  request.startSublayer = startSublayerFor(data, options.gridLayer);
  request.progressOnTerminal = options.progressOnTerminal;
  request.what = stem;
  PlanField field = planField(data, request);
  // Copied before the next statement moves the field into the drawing, since the nodes are still
  // needed for the return value.
  std::vector<GridNodeSettlement> nodes = field.computed;
  PlanDrawing plan = planDrawing(data, std::move(field), options.gridLayer);
  // Must come before the picture is written, because the drawing callback reads the plan as it
  // stands then.
  if (options.project) applyProject(plan, data, *options.project);
  writePicture(target, stem + "-plan", 0, kPlanWidth, kPlanHeight, [&] { drawPlanPicture(plan); });

  for (const ProfileDrawing& profile : profileDrawings(data, options.profileScaleEach)) {
    // The plan takes number 0 and each profile its point position, so stem "run" gives "run-plan",
    // then "run-profile-1" with number 1.
    writePicture(target, stem + "-profile-" + std::to_string(profile.position), profile.position,
                 kProfileWidth, kProfileHeight, [&] { drawProfilePicture(profile); });
  }
  return nodes;
}

std::vector<GridNodeSettlement> drawPlots(const ProblemData& data,
                                          const std::filesystem::path& folder,
                                          const std::string& stem, const PlotOptions& options) {
  return drawPlots(data, PictureTarget{folder, nullptr}, stem, options);
}

}  // namespace fsa
