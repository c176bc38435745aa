/*
 * Draws a picture once for each format it needs and hands the results to a folder, a list in
 * memory or both.
 */
#include "plots/canvas/picture_target.hpp"

#include <utility>

#include "plots/canvas/plplot_canvas.hpp"
#include "records/whole_file.hpp"

namespace fsa {

void writePicture(const PictureTarget& target, const std::string& base, int32_t position, int width,
                  int height, const std::function<void()>& draw) {
  if (!target.folder && !target.drawn) return;
  const std::string what =
      target.folder ? (*target.folder / (base + ".svg")).string() : base + ".svg";
  // The SVG is drawn even without a folder, since the list needs its text.
  std::string svg = renderPicture(PictureFormat::svg, width, height, what, draw);
  if (target.folder) {
    writeWholeFile(*target.folder / (base + ".svg"), svg);
    const std::filesystem::path png = *target.folder / (base + ".png");
    // Here `draw` runs a second time, so it must give the same picture on repeated calls.
    writeWholeFile(png, renderPicture(PictureFormat::png, width, height, png.string(), draw));
  }
  if (target.drawn) target.drawn->push_back(DrawnPicture{base, position, std::move(svg)});
}

void writePicture(const std::filesystem::path& folder, const std::string& base, int width,
                  int height, const std::function<void()>& draw) {
  writePicture(PictureTarget{folder, nullptr}, base, 0, width, height, draw);
}

}  // namespace fsa
