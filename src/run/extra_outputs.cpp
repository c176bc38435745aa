#include "run/extra_outputs.hpp"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "exports/results_csv.hpp"
#include "exports/results_json.hpp"
#include "plots/plots.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

fs::path madeFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) endRun(kExitRefused, "cannot create the folder " + folder + ": " + error.message());
  return fs::path(folder);
}

/// The plotting library keeps one drawing state for the whole process, so
/// decks that run at once draw their pictures one after the other.
std::mutex& plottingLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void writeExtraOutputs(const ProblemData& data, const std::string& deckName,
                       const std::string& stem, const ExtraOutputs& extras) {
  if (extras.jsonDir) {
    writeResultsJson(data, deckName, madeFolder(*extras.jsonDir) / (stem + ".json"));
  }
  if (extras.csvDir) {
    const fs::path folder = madeFolder(*extras.csvDir);
    writeResultsCsv(data, folder / (stem + "-points.csv"), folder / (stem + "-sublayers.csv"));
    writeSummaryCsv(data, folder / (stem + "-summary.csv"));
    writePairsCsv(data, folder / (stem + "-pairs.csv"));
  }
  if (extras.plotsDir) {
    const fs::path folder = madeFolder(*extras.plotsDir);
    PlotOptions options;
    options.gridNodes = extras.gridNodes;
    options.gridLayer = extras.gridLayer;
    options.progressOnTerminal = ::isatty(STDERR_FILENO) == 1;
    if (extras.extent) {
      const std::array<double, 4>& box = *extras.extent;
      options.extent = PlanBox{box[0], box[1], box[2], box[3]};
    }
    options.profileScaleEach = extras.profileScaleEach;
    std::vector<GridNodeSettlement> nodes;
    {
      std::lock_guard<std::mutex> drawing(plottingLock());
      nodes = drawPlots(data, folder, stem, options);
    }
    // The nodes the engine computed for the plan, for a script to contour
    // or check on its own.
    if (extras.csvDir) writeGridCsv(data, nodes, fs::path(*extras.csvDir) / (stem + "-grid.csv"));
  }
}

}  // namespace fsa
