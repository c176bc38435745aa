#include "run/names_list_run.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/fork_join.hpp"
#include "input/deck_file.hpp"
#include "model/problem_data.hpp"
#include "records/fixed_text.hpp"
#include "records/fixed_text_reader.hpp"
#include "records/input_file.hpp"
#include "records/record_writer.hpp"
#include "records/run_end.hpp"
#include "run/check_run.hpp"
#include "run/extra_outputs.hpp"
#include "run/file_set_run.hpp"
#include "run/output_plan.hpp"
#include "run/run_threads.hpp"

namespace fsa {

namespace {

constexpr const char* kNamesFile = "names.dat";
constexpr const char* kWhatNamesHolds =
    "it must hold four lines naming the input deck, the report file, the results data file "
    "and the progress file; fsa DECK runs a deck without names.dat (see fsa --help)";

/// The four names as read; a line that is missing leaves its name empty.
struct NamesList {
  std::array<std::string, 4> names;
  int linesRead = 0;
  bool existed = false;
  bool unterminatedLastLine = false;
};

/// Step 2 of the start-up: four names, one a record, cut to 255 characters
/// and without trailing blanks. A missing record shows "DATA ERRORS" and the
/// run goes on with the names read so far.
NamesList readNamesList(OutputFile& console) {
  NamesList list;
  struct stat info {};
  list.existed = ::stat(kNamesFile, &info) == 0;
  InputFile names = InputFile::open(kNamesUnit, kNamesFile);
  for (std::string& name : list.names) {
    FixedText<kFileNameLength> text;
    const TextField field{kFileNameLength, std::span<char>(text.chars)};
    if (!readFixedText(names, std::span<const TextField>(&field, 1))) {
      writeFixed<"'DATA ERRORS'">(console);
      break;
    }
    name = std::string(text.trimmed());
    ++list.linesRead;
  }
  list.unterminatedLastLine = names.endsInUnterminatedLine();
  return list;
}

/// Line k of names.dat names the file of this unit.
int namesLineOf(int unit) {
  switch (unit) {
    case kDeckUnit:
      return 1;
    case kReportUnit:
      return 2;
    case kResultsUnit:
      return 3;
    default:
      return 4;
  }
}

const char* fileOfLine(int line) {
  static constexpr std::array<const char*, 4> kFiles{"the input deck", "the report file",
                                                     "the results data file", "the progress file"};
  return kFiles[static_cast<std::size_t>(line - 1)];
}

/// Why the file of a unit has no name, and what names.dat must hold.
std::string unnamedFile(const NamesList& list, int unit) {
  const int line = namesLineOf(unit);
  if (!list.existed) {
    return std::string(kNamesFile) + " was missing, so an empty one was created; " +
           kWhatNamesHolds;
  }
  std::string why;
  if (line <= list.linesRead) {
    why = std::string(kNamesFile) + " line " + std::to_string(line) + " is blank; it must name " +
          fileOfLine(line);
  } else if (list.linesRead == 0) {
    why = std::string(kNamesFile) + " is empty";
  } else {
    why = std::string(kNamesFile) + " holds " + std::to_string(list.linesRead) +
          " of its 4 lines; line " + std::to_string(list.linesRead + 1) + " must name " +
          fileOfLine(list.linesRead + 1);
  }
  if (line > list.linesRead && list.unterminatedLastLine) {
    why += " (line " + std::to_string(list.linesRead + 1) + " has no line end, so it is not read)";
  }
  return why + "; " + kWhatNamesHolds;
}

}  // namespace

int runWithNamesList(const CommandLine& line) {
  // The time file's and the project file's faults end the run before
  // names.dat is read.
  const ExtraInputs inputs = readExtraInputs(line.extras);
  // A folder that cannot be made refuses the run before names.dat is read,
  // which would create it when missing.
  if (const std::string refusal = outputFolderRefusal(line); !refusal.empty()) {
    std::fprintf(stderr, "fsa: %s\n", refusal.c_str());
    return kExitRefused;
  }
  OutputFile console = OutputFile::console();
  NamesList list;
  try {
    list = readNamesList(console);
  } catch (const RunEnd& end) {
    std::fprintf(stderr, "fsa: %s%s\n", end.message.c_str(),
                 line.extras.any() ? "; no plots, JSON or CSV written" : "");
    return end.status;
  }
  const FileSet files{list.names[0], list.names[1], list.names[2], list.names[3]};
  FileSetRunOptions options;
  options.quiet = line.quiet;
  options.blankName = [&list](int unit) { return unnamedFile(list, unit); };
  // The bare run's console is the file set's alone.
  options.noteSlips = line.options;
  const std::string stem = std::filesystem::path(files.deck).stem().string();
  if (line.extras.any()) {
    options.afterNormalEnd = [&files, &line, stem, &inputs](const ProblemData& data) {
      return makeExtraOutputs(data, files.deck, stem, line.extras, inputs);
    };
  }

  // With any option the run is checked as a DECK run is: none of its files
  // may overwrite the deck, names.dat, the time file or one another. The
  // bare run keeps the file set's own rules.
  if (line.options) {
    const std::string refusal = findOverwriteByRuns(line, {files}, {stem}, true);
    if (!refusal.empty()) {
      std::fprintf(stderr, "fsa: %s\n", refusal.c_str());
      return kExitRefused;
    }
  }

  // A deck that does not open is left to the run, which creates it empty
  // and ends at its first read, as without options.
  const DeckFile deck =
      line.strict || line.extras.drawsPictures() ? readDeckFile(files.deck) : DeckFile{};
  if (deck.bytes) {
    if (std::string why = gridLayerRefusal(line.extras.drawsPictures() ? line.extras.gridLayer : 0,
                                           files.deck, *deck.bytes);
        !why.empty()) {
      std::fprintf(stderr, "fsa: %s\n", why.c_str());
      return kExitRefused;
    }
  }
  if (line.strict) {
    int warnings = 0;
    const std::string lines = deck.bytes ? strictWarnings(files.deck, *deck.bytes, warnings) : "";
    if (warnings > 0) {
      std::fwrite(lines.data(), 1, lines.size(), stderr);
      std::fprintf(stderr, "fsa: %s\n", strictRefusal(files.deck, warnings).c_str());
      return kExitRefused;
    }
  }

  // Their folders must take files before the run starts.
  if (const std::string refusal = prepareOutputFolders(line); !refusal.empty()) {
    std::fprintf(stderr, "fsa: %s\n", refusal.c_str());
    return kExitRefused;
  }

  RunOutcome outcome;
  RunThreads threads(line.jobs);
  executeInArena(threads.arena, [&] { outcome = runFileSet(files, console, options); });
  std::fputs(outcome.slips.c_str(), stderr);
  if (!outcome.notice.empty()) std::fprintf(stderr, "%s\n", outcome.notice.c_str());
  if (outcome.status != kExitNormal) std::fprintf(stderr, "fsa: %s\n", outcome.diagnostic.c_str());
  return outcome.status;
}

}  // namespace fsa
