#include "run/extra_outputs.hpp"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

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
  }
  if (extras.plotsDir) {
    const fs::path folder = madeFolder(*extras.plotsDir);
    PlotOptions options;
    options.gridNodes = extras.gridNodes;
    options.gridLayer = extras.gridLayer;
    options.progressOnTerminal = ::isatty(STDERR_FILENO) == 1;
    std::lock_guard<std::mutex> drawing(plottingLock());
    drawPlots(data, folder, stem, options);
  }
}

}  // namespace fsa
