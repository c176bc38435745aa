/// \brief The command line: `fsa` with names.dat, `fsa [OPTIONS] DECK...`,
/// and the subcommands `fsa check DECK...`, `fsa study STUDY` and `fsa fit FIT`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fsa {

/// Pictures and machine-readable results, written after a normal end only.
struct ExtraOutputs {
  std::optional<std::string> plotsDir;
  std::optional<std::string> jsonDir;
  std::optional<std::string> csvDir;
  /// STEM.html, the report as one page (and, for several decks, index.html).
  std::optional<std::string> htmlDir;
  int gridNodes = 81;  ///< plan grid nodes along the longer side
  int gridLayer = 1;   ///< layer at which the plan's virtual points start
  /// The plan's frame set by hand (xmin, xmax, ymin, ymax, in the deck's
  /// length unit); unset: the frame that holds the loads, points and trough.
  std::optional<std::array<double, 4>> extent;
  bool profileScaleEach = false;  ///< each profile its own settlement scale
  /// A time file: the settlement of every point with time, with the
  /// pictures, JSON and CSV asked for, and its largest t90 on the console.
  std::optional<std::string> timeFile;
  /// A project file: the title block, the structures whose points are
  /// paired and the limits, in the page, pictures, JSON and CSV asked for.
  std::optional<std::string> projectFile;

  /// (A project file alone writes nothing, but its points are still
  /// checked against the deck.)
  bool any() const { return plotsDir || jsonDir || csvDir || htmlDir || timeFile || projectFile; }
  /// The plan and profiles are drawn: for their files, or for the page.
  bool drawsPictures() const { return plotsDir || htmlDir; }
};

/// What the program was asked to do.
enum class Command {
  run,    ///< run names.dat's deck, or each DECK
  check,  ///< read each DECK and report what looks like a slip; run nothing
  study,  ///< run the samples of a study file
  fit,    ///< fit a deck and its time file to settlement-plate readings
};

/// `--write-deck K DIR`: the deck of sample K, written and not run.
struct StudyDeckRequest {
  std::uint64_t sample = 0;
  std::string folder;
};

struct StudyRequest {
  std::string file;  ///< the study file
  std::optional<StudyDeckRequest> writeDeck;
  /// `--html DIR`: STEM-study.html, the study as one page with its pictures.
  std::optional<std::string> htmlDir;
  /// `--project FILE`: the page's title block (with --html only).
  std::optional<std::string> projectFile;
};

struct FitRequest {
  std::string file;  ///< the fit file
  /// `--write-deck DIR`: the fitted deck and time file, written and not run.
  std::optional<std::string> writeDeck;
};

struct CommandLine {
  Command command = Command::run;
  std::vector<std::string> decks;  ///< none: the four files come from names.dat
  std::optional<std::string> outputDir;
  int jobs = 1;  ///< decks run at once, and threads within one deck
  bool quiet = false;
  bool strict = false;  ///< refuse to run a deck that `check` warns about
  ExtraOutputs extras;
  StudyRequest study;  ///< Command::study
  FitRequest fit;      ///< Command::fit
  /// Any option was given: a names.dat run with one is checked as a DECK
  /// run is, while the bare `fsa` keeps the file set's own rules.
  bool options = false;
};

/// What parsing gave: options to run with, or an end right away (help and
/// version on standard output with status 0; a refused option with status
/// 2 and its one-line diagnostic, without the "fsa: " prefix). Parsing looks
/// at no file.
struct ParsedCommandLine {
  std::optional<CommandLine> run;
  int status = 0;
  std::string output;
  std::string diagnostic;
};

ParsedCommandLine parseCommandLine(int argc, char** argv);

/// The CPUs this process may run on, from its affinity mask, within 1..64.
int availableCpus();

}  // namespace fsa
