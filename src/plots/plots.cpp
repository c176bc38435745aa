#include "plots/plots.hpp"

#include "input/deck_reader.hpp"
#include "plots/plan_drawing.hpp"
#include "plots/plan_picture.hpp"
#include "plots/plplot_canvas.hpp"
#include "plots/profile_drawing.hpp"
#include "plots/profile_picture.hpp"
#include "records/run_end.hpp"
#include "records/whole_file.hpp"

namespace fsa {

void writePicture(const PictureTarget& target, const std::string& base, int32_t position, int width,
                  int height, const std::function<void()>& draw) {
  if (!target.folder && !target.drawn) return;
  const std::string what =
      target.folder ? (*target.folder / (base + ".svg")).string() : base + ".svg";
  std::string svg = renderPicture(PictureFormat::svg, width, height, what, draw);
  if (target.folder) {
    writeWholeFile(*target.folder / (base + ".svg"), svg);
    const std::filesystem::path png = *target.folder / (base + ".png");
    writeWholeFile(png, renderPicture(PictureFormat::png, width, height, png.string(), draw));
  }
  if (target.drawn) target.drawn->push_back(DrawnPicture{base, position, std::move(svg)});
}

void writePicture(const std::filesystem::path& folder, const std::string& base, int width,
                  int height, const std::function<void()>& draw) {
  writePicture(PictureTarget{folder, nullptr}, base, 0, width, height, draw);
}

std::vector<GridNodeSettlement> drawPlots(const ProblemData& data, const PictureTarget& target,
                                          const std::string& stem, const PlotOptions& options) {
  PlanFieldRequest request = planFieldRequest(data, options.gridNodes);
  request.extent = options.extent;
  request.startSublayer = startSublayerFor(data, options.gridLayer);
  request.progressOnTerminal = options.progressOnTerminal;
  request.what = stem;
  PlanField field = planField(data, request);
  std::vector<GridNodeSettlement> nodes = field.computed;
  PlanDrawing plan = planDrawing(data, std::move(field), options.gridLayer);
  if (options.project) applyProject(plan, data, projectView(data, options.project));
  writePicture(target, stem + "-plan", 0, kPlanWidth, kPlanHeight, [&] { drawPlanPicture(plan); });

  for (const ProfileDrawing& profile : profileDrawings(data, options.profileScaleEach)) {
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
