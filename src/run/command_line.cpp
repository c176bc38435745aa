#include "run/command_line.hpp"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <tuple>

#include "records/run_end.hpp"

namespace fsa {

namespace {

constexpr int kMaxJobs = 64;
constexpr int kMinGrid = 11;
constexpr int kMaxGrid = 401;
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
    "or into the --output-dir folder.";

constexpr const char* kFooter =
    "Exit status: 0 normal end; 1 the data stopped the run (a curve with more\n"
    "than 48 points, a curve pressure not above zero, loaded areas off the layer\n"
    "boundaries or of an unknown shape; the report explains the last two);\n"
    "2 refused input or an I/O failure. With several decks, the highest of\n"
    "theirs. Every non-zero end writes one line starting 'fsa: ' on standard\n"
    "error; a fault in a deck is shown as DECK:LINE:COLUMN: and the message.\n"
    "\n"
    "--plots draws the plan of each deck with settlement contours computed at a\n"
    "grid of points (--grid nodes along the longer side), and a depth profile\n"
    "per point. A full-capacity deck at the default grid takes minutes even on\n"
    "two cores (about 1.5e9 evaluations); a coarser --grid, such as 31, takes\n"
    "seconds. --json and --csv write every value of the results.\n"
    "\n"
    "The deck format, item by item, and the report's tables: docs/deck-format.md\n"
    "in the source tree (man fsa once installed).\n"
    "\n"
    "Example: fsa examples/warehouse-us/deck.dat --output-dir out\n";

/// CLI11 explains some refusals over several lines; the diagnostic is one.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string squeezed;
  for (char c : text) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  if (!squeezed.empty() && squeezed[0] >= 'A' && squeezed[0] <= 'Z' && squeezed.size() > 1 &&
      squeezed[1] >= 'a' && squeezed[1] <= 'z') {
    squeezed[0] = static_cast<char>(squeezed[0] - 'A' + 'a');
  }
  return squeezed;
}

}  // namespace

int availableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp(CPU_COUNT(&set), 1, kMaxJobs);
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  line.jobs = availableCpus();
  std::string outputDir;

  CLI::App app(kDescription, "fsa");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("fsa ") + FSA_VERSION);
  app.add_option("DECK", line.decks, "Input decks to run, each without names.dat")->type_name("");
  CLI::Option* outputOption =
      app.add_option("-o,--output-dir", outputDir,
                     "Folder for the decks' output files (created if missing); "
                     "default: beside each deck")
          ->type_name("DIR");
  app.add_option("-j,--jobs", line.jobs,
                 "Decks run at once, and threads within one deck (1..64; "
                 "default: the CPUs this process may use)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxJobs));
  app.add_flag("-q,--quiet", line.quiet, "Leave out the echo of the deck on the console");
  std::string plotsDir;
  std::string jsonDir;
  std::string csvDir;
  CLI::Option* plotsOption =
      app.add_option("--plots", plotsDir,
                     "Folder for STEM-plan.svg/.png and STEM-profile-P.svg/.png (created if "
                     "missing)")
          ->type_name("DIR");
  CLI::Option* jsonOption =
      app.add_option("--json", jsonDir, "Folder for STEM.json (created if missing)")
          ->type_name("DIR");
  CLI::Option* csvOption =
      app.add_option("--csv", csvDir,
                     "Folder for STEM-points.csv and STEM-sublayers.csv (created if missing)")
          ->type_name("DIR");
  app.add_option("--grid", line.extras.gridNodes,
                 "Plan grid nodes along the longer side (11..401; default 81)")
      ->type_name("N")
      ->check(CLI::Range(kMinGrid, kMaxGrid));
  app.add_option("--grid-layer", line.extras.gridLayer,
                 "Layer at which the plan's grid points start (1..25; default 1)")
      ->type_name("L")
      ->check(CLI::Range(1, kMaxGridLayer));

  ParsedCommandLine parsed;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& end) {
    if (end.get_exit_code() == 0) {  // --help or --version
      std::ostringstream out;
      std::ostringstream err;
      app.exit(end, out, err);
      parsed.output = out.str();
      return parsed;
    }
    parsed.status = kExitRefused;
    parsed.diagnostic = oneLine(end.what()) + " (see fsa --help)";
    return parsed;
  }
  if (outputOption->count() > 0) {
    if (line.decks.empty()) {
      parsed.status = kExitRefused;
      parsed.diagnostic =
          "--output-dir needs DECK arguments: names.dat names its own output files (see fsa "
          "--help)";
      return parsed;
    }
    if (outputDir.empty()) {
      parsed.status = kExitRefused;
      parsed.diagnostic = "--output-dir needs a folder name (see fsa --help)";
      return parsed;
    }
    line.outputDir = outputDir;
  }
  for (auto [option, folder, target] : {std::tuple{plotsOption, &plotsDir, &line.extras.plotsDir},
                                        std::tuple{jsonOption, &jsonDir, &line.extras.jsonDir},
                                        std::tuple{csvOption, &csvDir, &line.extras.csvDir}}) {
    if (option->count() == 0) continue;
    if (folder->empty()) {
      parsed.status = kExitRefused;
      parsed.diagnostic = option->get_name() + " needs a folder name (see fsa --help)";
      return parsed;
    }
    *target = *folder;
  }
  parsed.run = line;
  return parsed;
}

}  // namespace fsa
