/*
 * Runs one fit from the command line: prepares the job, checks that its files would not overwrite
 * its inputs, fits, and then writes in one of two ways. With --write-deck it writes the fitted
 * deck and time file and stops there; otherwise it clears the fit's earlier files and writes JSON,
 * CSV and pictures. Faults travel as exceptions up to runFitCommand, which turns them into one
 * message and an exit status. The overwrite check must stay ahead of any removal or writing.
 */
#include "run/fit_command.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/fork_join.hpp"
#include "fit/fit_file.hpp"
#include "fit/fit_job.hpp"
#include "fit/fit_outputs.hpp"
#include "fit/predictions.hpp"
#include "plots/fit/fit_picture.hpp"
#include "records/run_end.hpp"
#include "records/whole_file.hpp"
#include "run/output_plan.hpp"
#include "run/run_threads.hpp"
#include "time/time_input.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// The fit's files in its folder.
std::vector<fs::path> fitFiles(const fs::path& folder, const std::string& stem) {
  // The order counts: fitAndWrite puts the JSON text into the first path and the CSV text into the
  // second.
  return {folder / (stem + "-fit.json"), folder / (stem + "-fit.csv")};
}

/// A picture of a fit: STEM-fit-P or STEM-asaoka-P, P a point number as
/// written (no leading zero; 0 and a minus sign are a deck's to give), .svg
/// or .png.
bool isFitPicture(const std::string& name, const std::string& stem) {
  for (const char* kind : {"-fit-", "-asaoka-"}) {
    const std::string head = stem + kind;
    // Five more characters are the least that can follow the head: one for the point and four for
    // the extension. With stem "a", "a-fit-7.svg" has the head "a-fit-" (6) and 11 characters in
    // all, so it just passes and leaves the point "7".
    if (!name.starts_with(head) || name.size() < head.size() + 5) continue;
    const std::string extension = name.substr(name.size() - 4);
    if (extension != ".svg" && extension != ".png") continue;
    std::string point = name.substr(head.size(), name.size() - head.size() - 4);
    if (point == "0") return true;
    // Only one minus sign is dropped, and the zero test has gone before: "-3" is accepted, while
    // "-0", "07", "-" and "--3" are not.
    if (point.starts_with('-')) point.erase(0, 1);
    if (!point.empty() && point.front() != '0' &&
        std::all_of(point.begin(), point.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

/// Nothing the fit writes or removes may take the place of what it reads:
/// its JSON and CSV (or its fitted deck and time file), and its pictures by
/// their pattern, since every earlier picture of the fit goes.
void refuseOverwrite(const FitInput& fit, const std::vector<fs::path>& written,
                     const std::optional<fs::path>& pictureFolder, const std::string& stem) {
  const std::vector<ReadFile> inputs = {{fit.fileName, "the fit file " + fit.fileName},
                                        {fit.deck.path, "deck " + fit.deck.path},
                                        {fit.time.path, "the time file " + fit.time.path},
                                        {fit.readings.path, "the readings " + fit.readings.path}};
  std::vector<WrittenFile> outputs;
  for (const fs::path& output : written) outputs.push_back({output.string(), "", 0});
  std::vector<WrittenPattern> pictures;
  // Without a picture folder, as under --write-deck, no picture is drawn or removed, so there is
  // no pattern to check.
  if (pictureFolder) {
    pictures.push_back({*pictureFolder, stem, "a picture of fit " + stem, isFitPicture, 0});
  }
  if (std::string refusal = findOverwrite(inputs, outputs, pictures); !refusal.empty()) {
    endRun(kExitRefused, refusal);
  }
}

void makeFolder(const fs::path& folder, const char* option) {
  std::error_code error;
  // The overload with an error code does not throw for a missing folder; such a folder passes this
  // test and is created below.
  const fs::file_status status = fs::status(folder, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    endRun(kExitRefused, std::string(option) + ": " + folder.string() +
                             " is a file, not a folder; nothing was run");
  }
  fs::create_directories(folder, error);
  if (error) {
    endRun(kExitRefused, std::string(option) + ": cannot create the folder " + folder.string() +
                             ": " + error.message() + "; nothing was run");
  }
}

/// The fit the command line names, its files planned, run and written.
int fitAndWrite(const CommandLine& line) {
  const FitJob job = prepareFit(FitSource{line.fit.file, std::nullopt});
  // These references look into job, which must live until the function returns.
  const FitInput& fit = job.fit;
  const std::string& stem = job.stem;
  const ProblemData& data = *job.deck.data;
  const std::vector<Reading>& readings = job.readings;
  const std::vector<float>& times = job.times;

  std::vector<fs::path> written;
  fs::path folder;
  if (line.fit.writeDeck) {
    // Tested before the fit is run, so that a job whose time file could not be written costs no
    // computing.
    if (times.size() > static_cast<std::size_t>(kMaxTimes)) {
      endRun(kExitRefused, "--write-deck: the readings are at " + std::to_string(times.size()) +
                               " times, and a time file lists at most " +
                               std::to_string(kMaxTimes) + "; nothing was written");
    }
    folder = fs::path(*line.fit.writeDeck);
    written = {folder / (stem + "-fitted.dat"), folder / (stem + "-fitted.toml")};
  } else {
    if (line.outputDir) {
      folder = fs::path(*line.outputDir);
    } else {
      folder = fs::path(fit.fileName).parent_path();
      // A bare file name has no parent path: "site.toml" gives "", which becomes the current
      // folder, while "jobs/site.toml" gives "jobs".
      if (folder.empty()) folder = ".";
    }
    written = fitFiles(folder, stem);
  }
  refuseOverwrite(fit, written, line.fit.writeDeck ? std::nullopt : std::optional(folder), stem);

  // The fit runs before any folder is made or earlier file removed, so a fit that ends in an
  // exception leaves the previous results in place.
  const FitRun run = runFit(job);
  const FitResult& result = run.result;
  const std::vector<float> values = run.values();

  if (line.fit.writeDeck) {
    makeFolder(folder, "--write-deck");
    // Both texts are built before the first write, so a failure in making either one leaves no
    // file behind.
    const std::string deckText = fittedDeckText(job, values);
    const std::string timeText = fittedTimeText(job, values);
    HeldFiles held;
    writeWholeFile(written[0], deckText, Replace::never);
    writeWholeFile(written[1], timeText, Replace::never);
    // Reached only when both writes have returned; an exception from either skips the commit.
    held.commit();
    if (!line.quiet) {
      std::fprintf(stderr, "wrote %s and %s, the fitted deck and time file\n", written[0].c_str(),
                   written[1].c_str());
    }
    // This way out leaves earlier JSON, CSV and pictures of the fit alone, and makes no
    // predictions.
    return kExitNormal;
  }

  makeFolder(folder, "--output-dir");
  std::vector<fs::path> earlier = written;
  {
    std::error_code error;
    // Matches are collected first and removed after the loop, so the folder is not changed while
    // it is being listed. A folder that cannot be opened sets the error code and gives an empty
    // listing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (isFitPicture(entry.path().filename().string(), stem)) earlier.push_back(entry.path());
    }
  }
  // Stops at the first file that cannot be removed; those before it in the list are already gone.
  // Clearing the pictures matters because a new fit may draw fewer points and would otherwise
  // leave old ones beside its own.
  for (const fs::path& file : earlier) {
    if (std::string why = removeEarlierFile(file); !why.empty()) endRun(kExitRefused, why);
  }
  const std::vector<PlateSummary> plates = fitPlates(job, run);
  const Predictions predictions = fitPredictions(job, run, fit.predict);
  {
    HeldFiles held;
    writeWholeFile(written[0], fitJson(data, fit, readings, result, plates, predictions));
    writeWholeFile(written[1], fitCsv(data, readings, result, predictions));
    // The pictures: each plate against time with its band, and Asaoka's
    // construction where it has a line.
    const std::optional<float> removal = result.history.removal;
    // A second set of predictions, at times chosen for drawing the curve; the JSON and CSV hold
    // those at the times the fit file asks for.
    const Predictions curve = fitPredictions(job, run, fitCurveTimes(readings, removal));
    for (const PlateSummary& plate : plates) {
      writeFitPicture(fitPlateDrawing(data, readings, plate, curve, removal), folder, stem);
      // A plate with fewer than two entries in its series gets no Asaoka picture, and any earlier
      // one was removed above.
      if (plate.asaoka.series.size() >= 2) {
        writeAsaokaPicture(asaokaDrawing(data, plate), folder, stem);
      }
    }
    // Commits the JSON, CSV and pictures together, after the last picture has been written.
    held.commit();
  }
  // The table goes to standard output and the closing line to standard error, so the table can be
  // redirected alone. Quiet drops the table but keeps the closing line.
  if (!line.quiet) std::fputs(fitTable(data, result, plates).c_str(), stdout);
  std::fprintf(stderr, "fit %s: %zu items to %zu readings of deck %s; files in %s\n",
               fit.fileName.c_str(), result.values.size(), result.readingsFitted,
               fit.deck.name.c_str(), folder.string().c_str());
  // Comes last, so that if it ends the run the files are already committed and the closing line
  // printed.
  endIfNotPredicted(job, predictions);
  return kExitNormal;
}

}  // namespace

int runFitCommand(const CommandLine& line) {
  RunThreads threads(line.jobs);
  int status = kExitNormal;
  // Exceptions are caught inside the task, so none of these kinds has to cross the arena; the
  // status comes back through the captured variable.
  executeInArena(threads.arena, [&] {
    try {
      status = fitAndWrite(line);
    } catch (const RunEnd& end) {
      std::fprintf(stderr, "fsa: %s\n", end.message.c_str());
      // A RunEnd keeps its own status, while other standard exceptions count as refused.
      status = end.status;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fsa: %s\n", error.what());
      status = kExitRefused;
    }
  });
  return status;
}

}  // namespace fsa
