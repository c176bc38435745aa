#include "run/file_set_run.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/deck_run.hpp"
#include "exports/deck_slips.hpp"
#include "model/problem_data.hpp"
#include "model/run_context.hpp"
#include "records/input_file.hpp"
#include "records/record_writer.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

/// Refuses a file set in which two units denote one file: the report would
/// cut the input deck, or two outputs would interleave in one file.
void refuseSharedFiles(const InputFile& deck, const OutputFile& report, const OutputFile& results,
                       const OutputFile& progress) {
  struct Opened {
    int unit;
    const std::string& name;
    FileIdentity identity;
  };
  const std::array<Opened, 4> files{Opened{deck.unit(), deck.name(), deck.identity()},
                                    Opened{report.unit(), report.name(), report.identity()},
                                    Opened{results.unit(), results.name(), results.identity()},
                                    Opened{progress.unit(), progress.name(), progress.identity()}};
  // Starting b after a compares each of the six pairs once, and the first match ends the run.
  // Identities decide, so the names may differ; the message then gives both, and otherwise just
  // one.
  for (std::size_t a = 0; a < files.size(); ++a) {
    for (std::size_t b = a + 1; b < files.size(); ++b) {
      if (!files[a].identity.sameFileAs(files[b].identity)) continue;
      std::string what = files[a].name;
      if (files[b].name != what) what += " and " + files[b].name;
      endRun(kExitRefused, "units " + std::to_string(files[a].unit) + " and " +
                               std::to_string(files[b].unit) + " name the same file (" + what +
                               "); nothing was written");
    }
  }
}

// Skips a file the run never got to open. Only the first failure is kept, so the order of the
// calls decides which one is reported.
void flushQuietly(std::optional<OutputFile>& file, std::string& firstFailure) {
  if (!file) return;
  try {
    file->close();
  } catch (const RunEnd& failure) {
    if (firstFailure.empty()) firstFailure = failure.message;
  }
}

}  // namespace

RunOutcome runFileSet(const FileSet& files, OutputFile& console, const FileSetRunOptions& options) {
  std::optional<InputFile> deck;
  std::optional<OutputFile> report;
  std::optional<OutputFile> results;
  std::optional<OutputFile> progress;
  RunOutcome outcome;
  std::unique_ptr<ProblemData> data;
  std::optional<std::string> deckBytes;  // kept for the slips, after a normal end
  auto named = [&](int unit, const std::string& name) -> const std::string& {
    if (name.empty() && options.blankName) endRun(kExitRefused, options.blankName(unit));
    return name;
  };
  auto output = [&](int unit, const std::string& name) {
    return OutputFile::open(unit, named(unit, name), options.freshOutputs);
  };
  try {
    if (options.deckBytes) {
      deck.emplace(kDeckUnit, files.deck, *options.deckBytes);
    } else {
      deck.emplace(InputFile::open(kDeckUnit, named(kDeckUnit, files.deck)));
    }
    report.emplace(output(kReportUnit, files.report));
    results.emplace(output(kResultsUnit, files.results));
    progress.emplace(output(kProgressUnit, files.progress));
    refuseSharedFiles(*deck, *report, *results, *progress);
    writeFixed<"10X,'EXECUTION IN PROGRESS',/">(console);
    if (options.quiet) console.discardRecords();

    // A front end watches the progress file grow: every record goes out at once.
    progress->setFlushEachRecord(true);
    data = std::make_unique<ProblemData>();
    RunContext run{*data, *deck, *report, *results, *progress, console};
    runDeck(run);
    if (options.noteSlips) deckBytes = deck->bytes();
    deck.reset();
    report->close();
    results->close();
    progress->close();
  } catch (const RunEnd& end) {
    outcome.status = end.status;
    outcome.diagnostic = placedInDeck(end, files.deck).message;
  } catch (const std::bad_alloc&) {
    outcome.status = kExitRefused;
    outcome.diagnostic = "out of memory";
  } catch (const std::exception& failure) {
    outcome.status = kExitRefused;
    outcome.diagnostic = std::string("internal error: ") + failure.what();
  }
  // Whatever was written stays written; a failure to hand it over is reported
  // when nothing else was.
  std::string flushFailure;
  flushQuietly(report, flushFailure);
  flushQuietly(results, flushFailure);
  flushQuietly(progress, flushFailure);
  if (outcome.status != kExitRefused && !flushFailure.empty()) {
    outcome.status = kExitRefused;
    outcome.diagnostic = flushFailure;
  }
  if (outcome.status == kExitNormal && deckBytes) {
    // The lines only add to a run that has ended normally: a check that
    // cannot be made leaves them out rather than change how the run ends.
    try {
      outcome.slips = slipLines(*data, files.deck, *deckBytes);
    } catch (const RunEnd&) {
      outcome.slips.clear();
    } catch (const std::exception&) {
      outcome.slips.clear();
    }
  }
  if (!options.afterNormalEnd) return outcome;
  if (outcome.status != kExitNormal) {
    outcome.diagnostic += "; no plots, JSON or CSV written";
    return outcome;
  }
  try {
    outcome.notice = options.afterNormalEnd(*data);
  } catch (const RunEnd& end) {
    outcome.status = kExitRefused;
    outcome.diagnostic = end.message;
  } catch (const std::exception& failure) {
    outcome.status = kExitRefused;
    outcome.diagnostic = std::string("cannot write the plots, JSON or CSV: ") + failure.what();
  }
  return outcome;
}

}  // namespace fsa
