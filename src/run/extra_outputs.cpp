/*
 * Turns the problem data of a finished run into the JSON, CSV, picture and page files asked for,
 * and into the console's lines on settlement with time. The time and project files are read by
 * readExtraInputs; makeExtraOutputs computes one deck's results from them and hands these to
 * writeExtraOutputs, which does the writing. The results are computed before the first folder is
 * made. Decks may pass through here at once, and the plotting lock keeps their drawing apart.
 */
#include "run/extra_outputs.hpp"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "exports/export_units.hpp"
#include "exports/results_csv.hpp"
#include "exports/results_json.hpp"
#include "exports/time_headline.hpp"
#include "html/html_page.hpp"
#include "plots/plots.hpp"
#include "plots/time/time_picture.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"
#include "time/time_file.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

// A folder that already exists is no error to create_directories, so several outputs may name the
// same one.
fs::path madeFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) endRun(kExitRefused, "cannot create the folder " + folder + ": " + error.message());
  return fs::path(folder);
}

/// The plotting library keeps one drawing state for the whole process, so
/// decks that run at once draw their pictures one after the other.
std::mutex& plottingLock() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together.
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string timeNotice(const ProblemData& data, const std::string& deckName,
                       const TimeSettlement& history) {
  std::string notice;
  for (const std::string& line : timeHeadlineLines(data, deckName, history)) {
    // The separator goes before each line but the first: "a" and "b" give "a\nb", and no lines
    // give "".
    notice += (notice.empty() ? "" : "\n") + line;
  }
  return notice;
}

ExtraInputs readExtraInputs(const ExtraOutputs& extras) {
  ExtraInputs inputs;
  // An option not given leaves its member empty, which makeExtraOutputs passes on as a null
  // pointer.
  if (extras.timeFile) inputs.time = readTimeFile(*extras.timeFile);
  if (extras.projectFile) inputs.project = readProjectFile(*extras.projectFile);
  return inputs;
}

std::string makeExtraOutputs(const ProblemData& data, const std::string& deckName,
                             const std::string& stem, const ExtraOutputs& extras,
                             const ExtraInputs& inputs) {
  // A time file or a project file that does not fit the deck ends the run
  // before any of the deck's pictures, JSON or CSV is written.
  std::optional<ExtraResults> results;
  try {
    // The last argument is true for JSON, CSV or the page, but not for plots alone.
    results.emplace(computeExtraResults(data, deckName, inputs.time ? &*inputs.time : nullptr,
                                        inputs.project ? &*inputs.project : nullptr,
                                        extras.jsonDir || extras.csvDir || extras.htmlDir));
  } catch (RunEnd& end) {
    // The catch is by reference and the bare throw passes on the same object, so the caller sees
    // the longer message and the unchanged status.
    if (extras.plotsDir || extras.jsonDir || extras.csvDir) {
      end.message += "; no plots, JSON or CSV written";
    }
    throw;
  }
  return writeExtraOutputs(data, deckName, stem, extras, *results);
}

std::string writeExtraOutputs(const ProblemData& data, const std::string& deckName,
                              const std::string& stem, const ExtraOutputs& extras,
                              const ExtraResults& results) {
  const std::optional<TimeResults> timeResults = results.timeResults();
  // Points into timeResults, which must therefore outlive the JSON writing below.
  const TimeResults* timed = timeResults ? &*timeResults : nullptr;
  const TimeSettlement* history = results.timeHistory();

  if (extras.jsonDir) {
    writeResultsJson(data, deckName, madeFolder(*extras.jsonDir) / (stem + ".json"), timed,
                     *results.project);
  }
  if (extras.csvDir) {
    const fs::path folder = madeFolder(*extras.csvDir);
    writeResultsCsv(data, folder / (stem + "-points.csv"), folder / (stem + "-sublayers.csv"));
    writeSummaryCsv(data, folder / (stem + "-summary.csv"), *results.project);
    writePairsCsv(data, folder / (stem + "-pairs.csv"), *results.project);
    if (history) {
      writeTimeCsv(data, *history, folder / (stem + "-time.csv"));
      writeTimePointsCsv(data, *history, folder / (stem + "-time-points.csv"));
    }
  }
  if (extras.drawsPictures()) {
    // The page embeds the same drawings as the picture files, drawn once.
    PictureTarget target;
    if (extras.plotsDir) target.folder = madeFolder(*extras.plotsDir);
    std::vector<DrawnPicture> drawn;
    // Pictures can go to the folder, to this list for the page, or to both, whichever options were
    // given.
    if (extras.htmlDir) target.drawn = &drawn;
    PlotOptions options;
    options.gridNodes = extras.gridNodes;
    options.gridLayer = extras.gridLayer;
    options.progressOnTerminal = ::isatty(STDERR_FILENO) == 1;
    if (extras.extent) {
      const std::array<double, 4>& box = *extras.extent;
      options.extent = PlanBox{box[0], box[1], box[2], box[3]};
    }
    options.profileScaleEach = extras.profileScaleEach;
    options.project = results.projectFileView();
    std::vector<GridNodeSettlement> nodes;
    {
      // The lock covers both drawing calls and is released before the grid CSV and the page are
      // written, so another deck can draw meanwhile.
      std::lock_guard<std::mutex> drawing(plottingLock());
      nodes = drawPlots(data, target, stem, options);
      if (history) drawTimePlot(data, *history, target, stem);
    }
    // The nodes the engine computed for the plan, for a script to contour
    // or check on its own.
    if (extras.csvDir && extras.plotsDir) {
      // The CSV folder was already made in the CSV branch above, so it is only named here.
      writeGridCsv(data, nodes, fs::path(*extras.csvDir) / (stem + "-grid.csv"));
    }
    if (extras.htmlDir) {
      // The list is moved into the page's sources. target still points at it, so all drawing must
      // be finished by now.
      HtmlPageSources sources{deckName, FSA_VERSION, history, std::move(drawn), &*results.project};
      writeHtmlPage(madeFolder(*extras.htmlDir) / (stem + ".html"), data, sources);
    }
  }
  return history ? timeNotice(data, deckName, *history) : std::string();
}

}  // namespace fsa
