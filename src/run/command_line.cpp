/*
 * Turns argv into a command to run, a help or version text to print, or a refusal of one line.
 * CLI11 splits the arguments into strings and counts; the take functions then check ranges,
 * repeats and combinations, returning a message to refuse and nothing to go on, and the first
 * message ends the parse. Options given before a subcommand's name land in the run's options and
 * must be merged into the subcommand's before the shared options and extra outputs are taken. The
 * option structs hold the strings CLI11 writes into, so they have to stay in place until parsing
 * and checking are over.
 */
#include "run/command_line.hpp"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>

#include "records/run_end.hpp"

namespace fsa {

namespace {

// Bounds both --jobs and the default from availableCpus, so the default is a value the option
// itself would accept. The help texts of the run, study and fit spell the range out as 1..64 and
// have to change with it.
constexpr int kMaxJobs = 64;
// The help of --grid repeats this range and the one below as literal text (11..401).
constexpr int kMinGrid = 11;
constexpr int kMaxGrid = 401;
// The deck is not read here, so a layer above the deck's own count but within 25 still passes the
// command line.
constexpr int kMaxGridLayer = 25;  // the deck holds at most 25 layers

constexpr const char* kDescription =
    "Foundation Settlement Analysis: the settlement of a layered soil under\n"
    "loaded rectangles, circles and pile groups.\n"
    "\n"
    "Without DECK arguments, fsa reads the file list names.dat in the current\n"
    "directory, whose four lines name\n"
    "  1. the input deck (read),\n"
    "  2. the report file,\n"
    "  3. the results data file,\n"
    "  4. the progress file (written).\n"
    "With DECK arguments it needs no names.dat: deck site.dat writes\n"
    "site-report.txt, site-results.txt and site-progress.txt beside itself,\n"
    "or into the --output-dir folder. Every run of a deck first empties\n"
    "these three and removes the deck's earlier pictures, JSON and CSV from\n"
    "the folders given, so that every file of the deck comes from its last run.\n"
    "\n"
    "fsa check DECK... reads each deck, runs nothing, writes nothing, and\n"
    "lists what reads but is most likely a slip (a decimal comma, values left\n"
    "over on a line, a byte-order mark, ...) as FILE:LINE:COL: warning: TEXT.\n"
    "A deck literally named check is given as ./check. A run of DECK says after\n"
    "its console lines when check would warn or the report holds curve warnings.\n"
    "\n"
    "fsa study STUDY runs the samples of a design sweep or a probabilistic study\n"
    "of one deck (a TOML study file, docs/studies.md), every sample exact, and\n"
    "writes their statistics and pictures (fsa study --help).\n"
    "\n"
    "fsa fit FIT fits a deck and its time file to settlement-plate readings (a\n"
    "TOML fit file, docs/fit.md): the fitted values with their uncertainty,\n"
    "Asaoka's check of each plate and the predictions (fsa fit --help).";

constexpr const char* kFooter =
    "Exit status: 0 normal end; 1 the data stopped the run (a curve with more\n"
    "than 48 points, a curve pressure not above zero, loaded areas off the layer\n"
    "boundaries or of an unknown shape; the report explains the last two), or\n"
    "check found warnings; 2 refused input or an I/O failure. With several\n"
    "decks, the highest of theirs, and a last line naming the decks that\n"
    "failed. Every non-zero end writes one line starting 'fsa: ' on standard\n"
    "error; a fault in a deck is shown as DECK:LINE:COLUMN: and the message.\n"
    "No output may overwrite a deck, names.dat or another output: such a\n"
    "command line is refused before anything runs.\n"
    "\n"
    "--plots draws the plan of each deck with settlement contours computed at a\n"
    "grid of points (--grid nodes along the longer side), and a depth profile\n"
    "per point. A full-capacity deck at the default grid takes minutes even on\n"
    "two cores (about 1.5e9 evaluations); a coarser --grid, such as 31, takes\n"
    "seconds. --json and --csv write every value of the results. --html writes\n"
    "STEM.html, the report as one page to read or print (summary, tables,\n"
    "pictures, warnings, angular distortion), and with several decks index.html.\n"
    "\n"
    "--time FILE adds the settlement of every point with time (one-dimensional\n"
    "consolidation of each layer, a loading ramp, secondary compression):\n"
    "STEM-time.svg/.png with --plots, STEM-time.csv with --csv, a time section\n"
    "in STEM.json with --json, and on the console each deck's t50 and t90 of its\n"
    "largest settlement and the slowest t90 of the points that settle appreciably.\n"
    "The time file's errors are found before any deck runs.\n"
    "\n"
    "--project FILE gives the page a title block, forms the neighbour pairs,\n"
    "angular distortion and categories within each structure it names, and\n"
    "holds points and pairs to its limits, in the page, the plan, the JSON and\n"
    "the pairs CSV (docs/project-file.md). It is checked before any deck runs;\n"
    "its point numbers are checked against each deck once read.\n"
    "\n"
    "The deck format, item by item, and the report's tables: docs/deck-format.md\n"
    "in the source tree (man fsa once installed).\n"
    "\n"
    "Example: fsa examples/warehouse-us/deck.dat --output-dir out\n";

/// CLI11 explains some refusals over several lines; the diagnostic is one.
std::string oneLine(std::string text) {
  // Line breaks become blanks first, so that the loop below also closes up the indentation that
  // followed them: "Two\n  words " ends as "two words".
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Keeps the first blank of a run and drops the rest. This also applies inside a quoted value, so
  // a refusal may show an argument with fewer blanks than were typed.
  std::string squeezed;
  for (char c : text) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  // Lowers a leading capital only when a small letter follows: "The following" becomes "the
  // following", while an abbreviation such as "I/O" or a name starting with "--" stays as it is.
  // refusalText compares against the lowered form, so its prefixes would stop matching without
  // this step.
  if (!squeezed.empty() && squeezed[0] >= 'A' && squeezed[0] <= 'Z' && squeezed.size() > 1 &&
      squeezed[1] >= 'a' && squeezed[1] <= 'z') {
    squeezed[0] = static_cast<char>(squeezed[0] - 'A' + 'a');
  }
  return squeezed;
}

/// A diagnostic of ours for a refusal CLI11 words as library internals:
/// "--output-dir: 1 required DIR missing" becomes "--output-dir needs a
/// folder name".
std::string refusalText(const CLI::ParseError& error) {
  // Works on the wording of CLI11's messages, in which the type name given to an option appears
  // between "required" and "missing". The searches below therefore depend on the type names DIR,
  // FILE, K DIR, N and L set where the options are added; a message that matches none is passed on
  // in CLI11's words.
  const std::string what = oneLine(error.what());
  // For "--output-dir: 1 required DIR missing" the colon is at 12, so the option is the first 12
  // characters and the rest, from 14 on, is "1 required DIR missing".
  const std::size_t colon = what.find(": ");
  if (what.rfind("--", 0) == 0 && colon != std::string::npos) {
    const std::string option = what.substr(0, colon);
    const std::string rest = what.substr(colon + 2);
    if (rest.find("required DIR missing") != std::string::npos) {
      return option + " needs a folder name";
    }
    if (rest.find("required FILE missing") != std::string::npos) {
      return option + " needs a file name";
    }
    // "required DIR missing" above does not match this message, since K stands between the two
    // words, so the order of the two tests does not matter.
    if (rest.find("required K DIR missing") != std::string::npos) {
      return option + " takes 2 values, K and DIR";
    }
    if (rest.find("required N missing") != std::string::npos ||
        rest.find("required L missing") != std::string::npos) {
      return option + " needs a whole number";
    }
  }
  const std::string unexpected = "the following argument was not expected: ";
  if (what.rfind(unexpected, 0) == 0) {
    const std::string argument = what.substr(unexpected.size());
    // A lone "-" is not called an option; it falls through to "unexpected argument -".
    if (argument.rfind("-", 0) == 0 && argument.size() > 1) return "unknown option " + argument;
    return "unexpected argument " + argument;
  }
  const std::string unexpectedMany = "the following arguments were not expected: ";
  if (what.rfind(unexpectedMany, 0) == 0) {
    return "unexpected arguments " + what.substr(unexpectedMany.size());
  }
  return what;
}

/// A whole number from the command line within its range, or the refusal:
/// "--jobs takes a whole number from 1 to 64, not 'abc'".
std::optional<std::string> takeWholeNumber(const std::string& option, const std::string& text,
                                           int low, int high, int& value) {
  // from_chars takes a minus sign but neither a plus nor leading blanks, so one plus is skipped by
  // hand. "+8" gives 8; "+" alone is left empty and refused, "12x" stops before the end and is
  // refused, and a number too large for int comes back as an error.
  int parsed = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (first == last || error != std::errc() || end != last || parsed < low || parsed > high) {
    return option + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + text + "'";
  }
  // Written only once the text has passed, so on a refusal, as when the option is absent, the
  // caller's default stays in place.
  value = parsed;
  return std::nullopt;
}

/// The plan's frame: four numbers XMIN,XMAX,YMIN,YMAX with XMIN < XMAX and
/// YMIN < YMAX.
std::optional<std::string> takeExtent(const std::string& text,
                                      std::optional<std::array<double, 4>>& extent) {
  const std::string refusal =
      "--extent takes XMIN,XMAX,YMIN,YMAX with XMIN < XMAX and YMIN < "
      "YMAX, not '" +
      text + "'";
  // Filled field by field and copied to `extent` at the end, so a refusal halfway leaves the
  // caller's frame untouched.
  std::array<double, 4> box{};
  std::size_t at = 0;
  for (std::size_t k = 0; k < box.size(); ++k) {
    // The first three fields end at a comma and the fourth at the end of the text. "0,10,-5,5" is
    // cut at 0..1, 2..4, 5..7 and 8..9. With too few commas the search fails, and with a fifth
    // number the last field holds a comma, at which from_chars stops short; both are refused.
    const std::size_t end = k + 1 < box.size() ? text.find(',', at) : text.size();
    if (end == std::string::npos) return refusal;
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    if (first != last && *first == '+') ++first;
    const auto [stop, error] = std::from_chars(first, last, box[k]);
    // The finite test is needed because from_chars reads "inf" and "nan" as numbers. Blanks are
    // not skipped, so "0, 10,0,5" is refused as well.
    if (first == last || error != std::errc() || stop != last || !std::isfinite(box[k])) {
      return refusal;
    }
    at = end + 1;
  }
  // Equal bounds are refused too, as they would give a frame without width or height.
  if (!(box[0] < box[1]) || !(box[2] < box[3])) return refusal;
  extent = box;
  return std::nullopt;
}

/// The options that the runs and every subcommand share.
struct SharedOptions {
  std::vector<std::string> decks;
  std::string outputDir;
  // Kept as text so that a value that is no number gets as far as takeWholeNumber, whose refusal
  // quotes it.
  std::string jobs;
  bool quiet = false;
  // Both option pointers belong to the CLI::App they were added to and are valid while it lives.
  // Their count tells an absent option from one given with an empty value, which the strings alone
  // cannot.
  CLI::Option* outputOption = nullptr;
  CLI::Option* jobsOption = nullptr;
};

// Binds the options to the fields of `shared` by reference, so `shared` must not be moved or
// destroyed before the parse. It serves the main command and each subcommand, with a separate
// SharedOptions for each, which is how takeSubcommand can tell on which side of the name an option
// stood.
void addSharedOptions(CLI::App& app, SharedOptions& shared, const char* deckHelp,
                      const char* outputHelp, const char* jobsHelp, const char* quietHelp,
                      const char* inputName = "DECK") {
  // The positional is not marked as required: without decks a run reads names.dat, and the
  // subcommands test for an empty list themselves.
  app.add_option(inputName, shared.decks, deckHelp)->type_name("");
  // With TakeLast a repeated option is no parse error, yet its count still grows, which lets
  // takeFolder and takeSharedOptions refuse the repeat by name.
  shared.outputOption = app.add_option("-o,--output-dir", shared.outputDir, outputHelp)
                            ->type_name("DIR")
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  shared.jobsOption = app.add_option("-j,--jobs", shared.jobs, jobsHelp)
                          ->type_name("N")
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("-q,--quiet", shared.quiet, quietHelp);
}

/// A folder option given twice, or with an empty name, is refused.
std::optional<std::string> takeFolder(const CLI::Option* option, const std::string& value,
                                      std::optional<std::string>& target) {
  // An absent option leaves `target` as it was. The count is tested before the value, so a repeat
  // is reported as such even when its last value is empty.
  if (option->count() == 0) return std::nullopt;
  if (option->count() > 1) return option->get_name() + " given twice";
  if (value.empty()) return option->get_name() + " needs a folder name";
  target = value;
  return std::nullopt;
}

/// What a run of decks is given: the options every command shares, and the
/// extra outputs and what shapes them, which only a run takes (--strict goes
/// straight into the command line).
struct RunOptions {
  SharedOptions shared;
  std::string plotsDir;
  std::string jsonDir;
  std::string csvDir;
  std::string htmlDir;
  std::string gridNodes;
  std::string gridLayer;
  std::string extent;
  std::string profileScale;
  std::string timeFile;
  std::string projectFile;
  CLI::Option* plotsOption = nullptr;
  CLI::Option* jsonOption = nullptr;
  CLI::Option* csvOption = nullptr;
  CLI::Option* htmlOption = nullptr;
  CLI::Option* gridOption = nullptr;
  CLI::Option* gridLayerOption = nullptr;
  CLI::Option* extentOption = nullptr;
  CLI::Option* profileScaleOption = nullptr;
  CLI::Option* timeOption = nullptr;
  CLI::Option* projectOption = nullptr;
};

void addRunOptions(CLI::App& app, RunOptions& run, bool& strict) {
  addSharedOptions(app, run.shared, "Input decks to run, each without names.dat",
                   "Folder for the decks' output files (created if missing); "
                   "default: beside each deck",
                   "Decks run at once, and threads within one deck (1..64; "
                   "default: the CPUs this process may use)",
                   "Leave out the echo of the deck on the console");
  // Bound to the command line itself rather than to `run`, so the flag is set by the parse alone,
  // before any take function looks at it.
  app.add_flag("--strict", strict,
               "Refuse to run a deck that fsa check warns about (before anything is written)");
  // Every value option may be given once; a second is refused by name later.
  auto valueOption = [&app](const char* name, std::string& value, const char* help,
                            const char* typeName) {
    return app.add_option(name, value, help)
        ->type_name(typeName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  // Fixes the type name to DIR, the word by which refusalText knows that a folder name is missing.
  auto folderOption = [&valueOption](const char* name, std::string& value, const char* help) {
    return valueOption(name, value, help, "DIR");
  };
  run.plotsOption =
      folderOption("--plots", run.plotsDir,
                   "Folder for STEM-plan.svg/.png and STEM-profile-P.svg/.png (created if "
                   "missing)");
  run.jsonOption = folderOption("--json", run.jsonDir, "Folder for STEM.json (created if missing)");
  run.csvOption = folderOption(
      "--csv", run.csvDir,
      "Folder for STEM-points.csv, STEM-sublayers.csv, STEM-summary.csv, STEM-pairs.csv and, "
      "with --plots, STEM-grid.csv (created if missing)");
  run.htmlOption = folderOption(
      "--html", run.htmlDir,
      "Folder for STEM.html, the report as one self-contained page with its pictures, and with "
      "several decks index.html (created if missing)");
  run.gridOption = valueOption(
      "--grid", run.gridNodes,
      "Fineness of the plan: picture nodes along the longer side, and at most N*N/3 computed "
      "grid points (11..401; default 81)",
      "N");
  run.gridLayerOption = valueOption(
      "--grid-layer", run.gridLayer,
      "Layer at which the plan's grid points start (1 to the deck's number of layers; default 1)",
      "L");
  run.extentOption = valueOption(
      "--extent", run.extent,
      "The plan's frame, XMIN,XMAX,YMIN,YMAX in the deck's length unit (default: the loads, the "
      "points and the settlement trough)",
      "BOX");
  run.profileScaleOption = valueOption(
      "--profile-scale", run.profileScale,
      "Settlement axis of the depth profiles: deck (one scale for every point of the deck, the "
      "default) or each (each point its own)",
      "deck|each");
  run.timeOption = valueOption(
      "--time", run.timeFile,
      "Time file (TOML) giving each layer's drainage and coefficient of consolidation: the "
      "settlement of every point with time, in the plots, JSON and CSV asked for "
      "(docs/time-settlement.md)",
      "FILE");
  run.projectOption = valueOption(
      "--project", run.projectFile,
      "Project file (TOML): the page's title block, the structures whose points are paired, "
      "and the settlement limits (docs/project-file.md)",
      "FILE");
}

/// `fsa check DECK...`: the shared options alone.
struct CheckOptions {
  // Set for each run of the program, whether or not `check` was given; `parsed()` on it tells
  // which.
  CLI::App* command = nullptr;
  SharedOptions shared;
};

void addCheckCommand(CLI::App& app, CheckOptions& check) {
  check.command = app.add_subcommand(
      "check",
      "Read each DECK as a run would, run nothing, write nothing, and list what is "
      "most likely a slip");
  check.command->footer(
      "Each warning is one line on standard output, FILE:LINE:COL: warning: TEXT, in deck\n"
      "order; with warnings the last line on standard error is 'fsa: N warnings'. A deck\n"
      "that cannot be read shows the warnings met up to there, then the line its run\n"
      "would end with.\n"
      "\n"
      "Exit status: 0 every deck checks clean; 1 warnings (or a deck whose run the data\n"
      "would stop); 2 a deck that cannot be read or opened.\n"
      "\n"
      "Example: fsa check decks/*.dat && fsa -o out decks/*.dat\n");
  // --output-dir and --jobs have no effect on a check, but their values go through the same tests
  // as a run's: --jobs 0 is refused here too.
  addSharedOptions(*check.command, check.shared, "Input decks to check",
                   "Accepted as for a run; check writes nothing", "Accepted as for a run",
                   "Leave out the warning lines; keep the closing line");
}

/// `fsa study STUDY`: the shared options, --write-deck K DIR, and the page
/// with its title block.
struct StudyOptions {
  CLI::App* command = nullptr;
  SharedOptions shared;
  // The number K and the folder as two strings in a row; both are checked in takeStudy, not by
  // CLI11.
  std::vector<std::string> writeDeck;
  std::string htmlDir;
  std::string projectFile;
  CLI::Option* writeDeckOption = nullptr;
  CLI::Option* htmlOption = nullptr;
  CLI::Option* projectOption = nullptr;
};

void addStudyCommand(CLI::App& app, StudyOptions& study) {
  study.command = app.add_subcommand(
      "study",
      "Run the samples of a design sweep or a probabilistic study of one deck, every sample "
      "exact, and write their statistics and pictures");
  study.command->footer(
      "The study file (TOML) names the deck, the items varied and how their values are\n"
      "chosen: a sweep of given values, or Monte Carlo or Latin hypercube sampling of\n"
      "distributions (docs/studies.md). It writes STEM-samples.csv, STEM-study.json,\n"
      "STEM-study-summary.csv and the pictures, STEM being the study file's name without\n"
      "its extension, beside the study file or into --output-dir, and with --html DIR the\n"
      "page DIR/STEM-study.html. A sample that the data stops is counted and left out of\n"
      "the statistics.\n"
      "\n"
      "Exit status: 0 the study ran; 2 a fault in the study file or its deck, or an I/O\n"
      "failure.\n"
      "\n"
      "Example: fsa study examples/warehouse-us/uncertainty.toml -o out\n");
  addSharedOptions(*study.command, study.shared, "The study file",
                   "Folder for the study's files (created if missing); default: beside the "
                   "study file",
                   "Threads the samples run on (1..64; default: the CPUs this process may use)",
                   "No progress line, and no line naming the deck --write-deck wrote", "STUDY");
  // TakeAll keeps the values of every use, so giving the option twice leaves four strings, from
  // which takeStudy recognises the repeat.
  study.writeDeckOption =
      study.command
          ->add_option("--write-deck", study.writeDeck,
                       "Write the deck of sample K as DIR/STEM-K.dat (each value to 9 significant "
                       "digits, so that it reads back exactly) and run nothing")
          ->type_name("K DIR")
          ->expected(2)
          // Two values and no more: the study file may follow them.
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  study.htmlOption =
      study.command
          ->add_option("--html", study.htmlDir,
                       "Folder for STEM-study.html, the study as one self-contained page with "
                       "its pictures (created if missing)")
          ->type_name("DIR")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  study.projectOption =
      study.command
          ->add_option("--project", study.projectFile,
                       "A project file whose title block heads the study's page (with --html)")
          ->type_name("FILE")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

/// `fsa fit FIT`: the shared options and --write-deck DIR.
struct FitOptions {
  CLI::App* command = nullptr;
  SharedOptions shared;
  std::string writeDeck;
  CLI::Option* writeDeckOption = nullptr;
};

void addFitCommand(CLI::App& app, FitOptions& fit) {
  fit.command = app.add_subcommand(
      "fit",
      "Fit a deck and its time file to settlement-plate readings: the fitted values with their "
      "uncertainty, Asaoka's check of each plate, and the predictions");
  fit.command->footer(
      "The fit file (TOML) names the deck, the time file, the readings (CSV:\n"
      "point,time,settlement) and the items to fit (docs/fit.md). It writes STEM-fit.json\n"
      "and STEM-fit.csv, STEM being the fit file's name without its extension, beside the\n"
      "fit file or into --output-dir; with --write-deck DIR it writes the fitted deck and\n"
      "time file into DIR instead.\n"
      "\n"
      "Exit status: 0 the fit ran; 2 a fault in the fit file, the readings, the deck or the\n"
      "time file, an output that would overwrite an input, or an I/O failure.\n"
      "\n"
      "Example: fsa fit examples/warehouse-us/fit.toml -o out\n");
  addSharedOptions(*fit.command, fit.shared, "The fit file",
                   "Folder for the fit's files (created if missing); default: beside the fit file",
                   "Threads the time code runs on (1..64; default: the CPUs this process may use)",
                   "No table on the console", "FIT");
  // One value for each use, so here the count is the number of times the option was given; takeFit
  // refuses a count above one.
  fit.writeDeckOption =
      fit.command
          ->add_option("--write-deck", fit.writeDeck,
                       "Write the fitted deck and time file as DIR/STEM-fitted.dat and "
                       "DIR/STEM-fitted.toml, the time file's times the readings' own, and fit "
                       "nothing else")
          ->type_name("DIR")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

/// A subcommand takes the shared options after its name; those given
/// before it count as well, and are moved into `options`. What only a run
/// takes is refused by name.
std::optional<std::string> takeSubcommand(const std::string& name, const RunOptions& run,
                                          bool strict, SharedOptions& options, const char* inputs) {
  // Decks found here stood before the subcommand's name, as a.dat does in "fsa a.dat check b.dat".
  // They are refused rather than merged with those after the name.
  if (!run.shared.decks.empty()) {
    return name + " comes before the " + inputs + "; a deck named " + name + " is given as ./" +
           name;
  }
  // The first option in this list that was given is the one named in the refusal, whatever the
  // order on the command line.
  for (const CLI::Option* extra : {run.plotsOption, run.jsonOption, run.csvOption, run.htmlOption,
                                   run.gridOption, run.gridLayerOption, run.extentOption,
                                   run.profileScaleOption, run.timeOption, run.projectOption}) {
    // A study takes --html and --project as well, after its name or before it.
    if ((extra == run.htmlOption || extra == run.projectOption) && name == "study") continue;
    if (extra->count() > 0) return extra->get_name() + " does not go with " + name;
  }
  if (strict) return "--strict does not go with " + name;
  // The counts are added across both places, so "fsa -j 2 check -j 3 a.dat" is refused like a
  // repeat on one side. After this loop at most one side holds each option, and the moves below
  // cannot overwrite a value.
  for (auto [before, after] : {std::pair{run.shared.outputOption, options.outputOption},
                               std::pair{run.shared.jobsOption, options.jobsOption}}) {
    if (before->count() + after->count() > 1) return after->get_name() + " given twice";
  }
  // Text and pointer move together: takeSharedOptions and takeFolder go by the pointer's count,
  // and with the text alone the option would still look absent.
  if (run.shared.outputOption->count() > 0) {
    options.outputDir = run.shared.outputDir;
    options.outputOption = run.shared.outputOption;
  }
  if (run.shared.jobsOption->count() > 0) {
    options.jobs = run.shared.jobs;
    options.jobsOption = run.shared.jobsOption;
  }
  // The flag may stand on either side of the name, or on both, without being refused.
  options.quiet = options.quiet || run.shared.quiet;
  return std::nullopt;
}

// As in the study and fit versions, takeSubcommand runs before the inputs are looked at: a run's
// option that does not belong is reported ahead of a missing input.
std::optional<std::string> takeCheck(const RunOptions& run, CheckOptions& check,
                                     CommandLine& line) {
  line.command = Command::check;
  if (auto why = takeSubcommand("check", run, line.strict, check.shared, "decks")) return why;
  if (check.shared.decks.empty()) return "check needs at least one DECK";
  return std::nullopt;
}

/// The study file, --write-deck K DIR, and the page's --html and --project,
/// given after `study` or before it (the run's options then stand for them
/// and are cleared, as a study writes none of a run's outputs).
std::optional<std::string> takeStudy(RunOptions& run, StudyOptions& study, CommandLine& line) {
  line.command = Command::study;
  if (auto why = takeSubcommand("study", run, line.strict, study.shared, "study file")) return why;
  if (study.shared.decks.empty()) return "study needs a study file";
  if (study.shared.decks.size() > 1) {
    return "study takes one study file, not " + std::to_string(study.shared.decks.size());
  }
  line.study.file = study.shared.decks.front();
  // The list is emptied because takeSharedOptions copies it into `line.decks`, where the study
  // file would be taken for a deck.
  study.shared.decks.clear();
  const std::vector<std::string>& writeDeck = study.writeDeck;
  // The option's count is of values, two each time it is given.
  if (writeDeck.size() > 2 && writeDeck.size() % 2 == 0) return "--write-deck given twice";
  // Reached with two values or an odd number of them, since a higher even number has been refused
  // above; past this test both elements can be read.
  if (study.writeDeckOption->count() > 0 && writeDeck.size() != 2) {
    return "--write-deck takes 2 values, K and DIR, not " + std::to_string(writeDeck.size());
  }
  if (study.writeDeckOption->count() > 0) {
    int sample = 0;
    // A returned message means refusal. Its text, which would quote the largest int as the upper
    // limit, is replaced by one that also mentions the folder. The lower limit of 1 keeps the cast
    // to an unsigned number below from wrapping.
    if (takeWholeNumber("--write-deck", writeDeck[0], 1, std::numeric_limits<int>::max(), sample)) {
      return "--write-deck takes a sample number from 1 and a folder, not '" + writeDeck[0] + "'";
    }
    if (writeDeck[1].empty()) return "--write-deck needs a folder name";
    line.study.writeDeck = StudyDeckRequest{static_cast<std::uint64_t>(sample), writeDeck[1]};
  }
  // Catches an empty argument, as in fsa study "", which the test for an empty list lets through.
  if (line.study.file.empty()) return "study needs a study file";
  // The sum is at most one from here on, so `early` is enough to pick the side that holds the
  // value, or the study's side when neither does.
  if (run.htmlOption->count() + study.htmlOption->count() > 1) return "--html given twice";
  const bool early = run.htmlOption->count() > 0;
  if (auto why = takeFolder(early ? run.htmlOption : study.htmlOption,
                            early ? run.htmlDir : study.htmlDir, line.study.htmlDir)) {
    return why;
  }
  // Sets the count back to zero after the value has been taken. takeExtraOutputs runs later on the
  // same run options and would otherwise record the folder as an output of a deck run as well.
  run.htmlOption->clear();
  if (line.study.htmlDir && line.study.writeDeck) {
    return "--html does not go with --write-deck, which runs nothing";
  }
  if (run.projectOption->count() + study.projectOption->count() > 1) {
    return "--project given twice";
  }
  // Comes after the folder has been taken, because the test for --html below reads
  // `line.study.htmlDir`.
  if (run.projectOption->count() + study.projectOption->count() == 1) {
    const std::string& file = run.projectOption->count() > 0 ? run.projectFile : study.projectFile;
    if (file.empty()) return "--project needs a file name";
    if (!line.study.htmlDir) {
      return "--project gives the study's page its title block; it goes with --html";
    }
    line.study.projectFile = file;
  }
  // Cleared for the same reason as --html above: the file must not turn up again among a run's
  // extra outputs.
  run.projectOption->clear();
  return std::nullopt;
}

// Unlike takeStudy it has nothing to clear in `run`: takeSubcommand refuses --html and --project,
// like the other extra outputs, before the name `fit`.
std::optional<std::string> takeFit(const RunOptions& run, FitOptions& fit, CommandLine& line) {
  line.command = Command::fit;
  if (auto why = takeSubcommand("fit", run, line.strict, fit.shared, "fit file")) return why;
  if (fit.shared.decks.empty()) return "fit needs a fit file";
  if (fit.shared.decks.size() > 1) {
    return "fit takes one fit file, not " + std::to_string(fit.shared.decks.size());
  }
  line.fit.file = fit.shared.decks.front();
  // Emptied as for a study, so that the fit file does not end up in `line.decks`.
  fit.shared.decks.clear();
  if (line.fit.file.empty()) return "fit needs a fit file";
  if (fit.writeDeckOption->count() > 1) return "--write-deck given twice";
  if (fit.writeDeckOption->count() == 1) {
    if (fit.writeDeck.empty()) return "--write-deck needs a folder name";
    line.fit.writeDeck = fit.writeDeck;
  }
  return std::nullopt;
}

/// The inputs, --quiet, --jobs and --output-dir of the command given.
std::optional<std::string> takeSharedOptions(const SharedOptions& shared, CommandLine& line) {
  // `shared` belongs to the command that was given. For a study or a fit its list is already
  // empty, the input having gone to a field of its own.
  line.decks = shared.decks;
  line.quiet = shared.quiet;
  if (shared.jobsOption->count() > 1) return "--jobs given twice";
  // Without --jobs, `line.jobs` keeps the number of CPUs that parseCommandLine put there.
  if (shared.jobsOption->count() == 1) {
    if (auto why = takeWholeNumber("--jobs", shared.jobs, 1, kMaxJobs, line.jobs)) return why;
  }
  if (auto why = takeFolder(shared.outputOption, shared.outputDir, line.outputDir)) return why;
  // Studies and fits are let through by name, since their empty deck list does not mean that
  // names.dat is read. This needs `line.command` to be set before the call.
  if (line.outputDir && line.decks.empty() && line.command != Command::study &&
      line.command != Command::fit) {
    return "--output-dir needs DECK arguments: names.dat names its own output files";
  }
  return std::nullopt;
}

/// The extra outputs of a run and what shapes them, each given once.
std::optional<std::string> takeExtraOutputs(const RunOptions& run, ExtraOutputs& extras) {
  // Each row ties an option to its text and its destination; the destinations are pointers so that
  // the loop writes into `extras` itself. It also runs for subcommands, where these counts are
  // zero by now and nothing is taken.
  for (auto [option, value, target] : {std::tuple{run.plotsOption, &run.plotsDir, &extras.plotsDir},
                                       std::tuple{run.jsonOption, &run.jsonDir, &extras.jsonDir},
                                       std::tuple{run.csvOption, &run.csvDir, &extras.csvDir},
                                       std::tuple{run.htmlOption, &run.htmlDir, &extras.htmlDir}}) {
    if (auto why = takeFolder(option, *value, *target)) return why;
  }
  // Both limits are inclusive: 11 and 401 pass for --grid, 10 and 402 do not. An absent option
  // leaves the default that ExtraOutputs starts with.
  for (auto [option, value, low, high, target] :
       {std::tuple{run.gridOption, &run.gridNodes, kMinGrid, kMaxGrid, &extras.gridNodes},
        std::tuple{run.gridLayerOption, &run.gridLayer, 1, kMaxGridLayer, &extras.gridLayer}}) {
    if (option->count() == 0) continue;
    if (option->count() > 1) return option->get_name() + " given twice";
    if (auto why = takeWholeNumber(option->get_name(), *value, low, high, *target)) return why;
  }
  // Rules out repeats for the four options below, so each of them can test for a count of exactly
  // one and treat anything else as absent.
  for (const CLI::Option* option :
       {run.extentOption, run.profileScaleOption, run.timeOption, run.projectOption}) {
    if (option->count() > 1) return option->get_name() + " given twice";
  }
  if (run.extentOption->count() == 1) {
    if (auto why = takeExtent(run.extent, extras.extent)) return why;
  }
  if (run.profileScaleOption->count() == 1) {
    // Compared letter by letter, so "Deck" or an empty value is refused.
    if (run.profileScale != "deck" && run.profileScale != "each") {
      return "--profile-scale takes deck or each, not '" + run.profileScale + "'";
    }
    extras.profileScaleEach = run.profileScale == "each";
  }
  if (run.timeOption->count() == 1) {
    // Only the name is looked at here; the file is not opened while the command line is being
    // read.
    if (run.timeFile.empty()) return "--time needs a file name";
    extras.timeFile = run.timeFile;
  }
  if (run.projectOption->count() == 1) {
    if (run.projectFile.empty()) return "--project needs a file name";
    extras.projectFile = run.projectFile;
  }
  return std::nullopt;
}

}  // namespace

// Counts the CPUs in the process's affinity mask rather than those installed: started under
// "taskset -c 0-3" it returns 4 on a larger machine. When the mask cannot be read the answer is 1,
// and a mask of 128 CPUs is cut to 64.
int availableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp(CPU_COUNT(&set), 1, kMaxJobs);
}

// Prints nothing and does not exit; the text and status to end with are left to the caller in the
// result. `parsed.run` is assigned at the very end, after the last check, so neither a refusal nor
// --help carries a command to run.
ParsedCommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  // Set before the parse, as the default that a valid --jobs replaces.
  line.jobs = availableCpus();

  CLI::App app(kDescription, "fsa");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("fsa ") + FSA_VERSION);
  RunOptions run;
  addRunOptions(app, run, line.strict);
  CheckOptions check;
  addCheckCommand(app, check);
  StudyOptions study;
  addStudyCommand(app, study);
  FitOptions fit;
  addFitCommand(app, fit);

  ParsedCommandLine parsed;
  // Returns a copy of `parsed`, so each failing step can leave the function with it in one
  // statement. The messages are passed without the hint at --help, which is added here once.
  auto refuse = [&parsed](const std::string& why) {
    parsed.status = kExitRefused;
    parsed.diagnostic = oneLine(why) + " (see fsa --help)";  // a refused value may hold a newline
    return parsed;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& end) {
    // CLI11 reports --help and --version by throwing as well, with exit code 0; treating every
    // ParseError as a refusal would turn them into failures.
    if (end.get_exit_code() == 0) {  // --help or --version
      std::ostringstream out;
      std::ostringstream err;
      // Given these streams, exit writes the text into them instead of the console and returns.
      // `parsed.status` keeps its initial value.
      app.exit(end, out, err);
      parsed.output = out.str();
      return parsed;
    }
    return refuse(refusalText(end));
  }

  // Points at the run's shared options unless a subcommand was parsed, whose own set, with what
  // stood before its name merged in, then takes their place.
  const SharedOptions* shared = &run.shared;
  if (check.command->parsed()) {
    if (auto why = takeCheck(run, check, line)) return refuse(*why);
    shared = &check.shared;
  }
  if (study.command->parsed()) {
    if (auto why = takeStudy(run, study, line)) return refuse(*why);
    shared = &study.shared;
  }
  if (fit.command->parsed()) {
    if (auto why = takeFit(run, fit, line)) return refuse(*why);
    shared = &fit.shared;
  }
  // Must follow the subcommand blocks: it reads the command they set and the deck list that
  // studies and fits have emptied.
  if (auto why = takeSharedOptions(*shared, line)) return refuse(*why);
  // Must follow takeStudy, which clears the --html and --project it has used from `run`.
  if (auto why = takeExtraOutputs(run, line.extras)) return refuse(*why);
  // True as soon as any argument was given, even -q alone; only a bare "fsa" leaves it false.
  line.options = argc > 1;
  parsed.run = line;
  return parsed;
}

}  // namespace fsa
