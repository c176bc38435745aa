#include "plots/plots.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "input/deck_reader.hpp"
#include "plots/plan_drawing.hpp"
#include "plots/plan_picture.hpp"
#include "plots/plplot_canvas.hpp"
#include "plots/profile_drawing.hpp"
#include "plots/profile_picture.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

void writeWhole(const std::filesystem::path& path, std::string_view bytes) {
  const std::string name = path.string();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) endRun(kExitRefused, "cannot open " + name + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      endRun(kExitRefused, "cannot write " + name + ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) endRun(kExitRefused, "cannot write " + name + ": " + std::strerror(errno));
}

/// Draws one picture in both formats and writes BASE.svg and BASE.png.
template <typename Draw>
void writePicture(const std::filesystem::path& folder, const std::string& base, int width,
                  int height, const Draw& draw) {
  for (PictureFormat format : {PictureFormat::svg, PictureFormat::png}) {
    const std::filesystem::path path = folder / (base + "." + pictureExtension(format));
    writeWhole(path, renderPicture(format, width, height, path.string(), draw));
  }
}

}  // namespace

void drawPlots(const ProblemData& data, const std::filesystem::path& folder,
               const std::string& stem, const PlotOptions& options) {
  const std::vector<Outline> outlines = loadOutlines(data);
  const GridGeometry grid = planGridGeometry(planCover(data, outlines), options.gridNodes);
  std::vector<float> settlement = gridSettlements(
      data, grid, startSublayerFor(data, options.gridLayer), options.progressOnTerminal, stem);
  const PlanDrawing plan = planDrawing(data, grid, std::move(settlement), options.gridLayer);
  writePicture(folder, stem + "-plan", kPlanWidth, kPlanHeight, [&] { drawPlanPicture(plan); });

  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const ProfileDrawing profile = profileDrawing(data, p);
    writePicture(folder, stem + "-profile-" + std::to_string(p), kProfileWidth, kProfileHeight,
                 [&] { drawProfilePicture(profile); });
  }
}

}  // namespace fsa
