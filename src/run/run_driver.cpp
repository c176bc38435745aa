#include "run/run_driver.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "records/fixed_text_reader.hpp"
#include "records/record_writer.hpp"
#include "records/run_end.hpp"
#include "report/data_error_pages.hpp"
#include "report/load_tables.hpp"
#include "report/result_tables.hpp"
#include "report/soil_tables.hpp"
#include "settlement/settlement.hpp"
#include "soil/soil_state.hpp"
#include "stress/stress_increase.hpp"

namespace fsa {

namespace {

constexpr const char* kUsage =
    "usage: fsa\n"
    "\n"
    "Foundation Settlement Analysis. Takes no arguments: reads the file list\n"
    "names.dat in the current directory, whose four lines name\n"
    "  1. the input deck (read),\n"
    "  2. the report file,\n"
    "  3. the results data file,\n"
    "  4. the progress file (written).\n"
    "Exit status: 0 normal end, 1 the data stopped the run (see the report),\n"
    "2 refused input or an I/O failure.\n";

/// Step 2 of the start-up: four names, one a record, cut to 255 characters
/// and without trailing blanks. A missing record shows "DATA ERRORS" and the
/// run goes on with the names read so far.
void readFileNames(RunFiles& files, OutputFile& console) {
  InputFile names = InputFile::open(kNamesUnit, "names.dat");
  std::array<FixedText<kFileNameLength>*, 4> targets{
      &files.inputDeckName, &files.reportFileName, &files.resultsFileName, &files.progressFileName};
  for (FixedText<kFileNameLength>* name : targets) {
    const TextField field{kFileNameLength, std::span<char>(name->chars)};
    if (!readFixedText(names, std::span<const TextField>(&field, 1))) {
      writeFixed<"'DATA ERRORS'">(console);
      return;
    }
  }
}

std::string fileName(const FixedText<kFileNameLength>& name) {
  return std::string(name.trimmed());
}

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

void flushQuietly(std::optional<OutputFile>& file, std::string& firstFailure) {
  if (!file) return;
  try {
    file->close();
  } catch (const RunEnd& failure) {
    if (firstFailure.empty()) firstFailure = failure.message;
  }
}

}  // namespace

void runProblem(RunContext& run) {
  readInputDeck(run);
  const AreaList& wrongShape = run.data.wrongShapeAreas;
  const AreaList& offBoundary = run.data.offBoundaryAreas;
  if (!wrongShape.empty() || !offBoundary.empty()) {
    writeDataErrorPages(run);
    endRun(kExitDataCondition, std::to_string(wrongShape.count) +
                                   " loaded area(s) with a wrong shape code and " +
                                   std::to_string(offBoundary.count) +
                                   " off every layer boundary; see the report file");
  }
  buildSublayers(run.data);
  computeSoilState(run.data);
  writeSoilTables(run);
  writeLoadTables(run);
  computeStressIncrease(run);
  writeStressTable(run);
  computeSettlement(run);
  writeSettlementTable(run);
  writeReportEnd(run);
}

int runFsa(int argc, char** argv) {
  if (argc > 1) {
    std::string argument = argv[1];
    if (argc == 2 && argument == "--help") {
      std::fputs(kUsage, stdout);
      return kExitNormal;
    }
    if (argc == 2 && argument == "--version") {
      std::printf("fsa %s\n", FSA_VERSION);
      return kExitNormal;
    }
    std::fprintf(stderr, "fsa: unexpected argument '%s': fsa takes no arguments (see fsa --help)\n",
                 argv[1]);
    return kExitRefused;
  }

  OutputFile console = OutputFile::console();
  std::optional<InputFile> deck;
  std::optional<OutputFile> report;
  std::optional<OutputFile> results;
  std::optional<OutputFile> progress;
  int status = kExitNormal;
  std::string message;
  try {
    auto data = std::make_unique<ProblemData>();
    RunFiles& files = data->files;
    readFileNames(files, console);
    deck.emplace(InputFile::open(kDeckUnit, fileName(files.inputDeckName)));
    report.emplace(OutputFile::open(kReportUnit, fileName(files.reportFileName)));
    results.emplace(OutputFile::open(kResultsUnit, fileName(files.resultsFileName)));
    progress.emplace(OutputFile::open(kProgressUnit, fileName(files.progressFileName)));
    refuseSharedFiles(*deck, *report, *results, *progress);
    writeFixed<"10X,'EXECUTION IN PROGRESS',/">(console);

    // A front end watches the progress file grow: every record goes out at once.
    progress->setFlushEachRecord(true);
    RunContext run{*data, *deck, *report, *results, *progress, console};
    runProblem(run);
    deck.reset();
    report->close();
    results->close();
    progress->close();
  } catch (const RunEnd& end) {
    status = end.status;
    message = end.message;
  } catch (const std::exception& failure) {
    status = kExitRefused;
    message = std::string("internal error: ") + failure.what();
  }
  // Whatever was written stays written; a failure to hand it over is reported
  // when nothing else was.
  std::string flushFailure;
  flushQuietly(report, flushFailure);
  flushQuietly(results, flushFailure);
  flushQuietly(progress, flushFailure);
  if (status != kExitRefused && !flushFailure.empty()) {
    status = kExitRefused;
    message = flushFailure;
  }
  if (status != kExitNormal) std::fprintf(stderr, "fsa: %s\n", message.c_str());
  return status;
}

}  // namespace fsa
