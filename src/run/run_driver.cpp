#include "run/run_driver.hpp"

#include <cstdio>

#include "records/run_end.hpp"
#include "run/check_run.hpp"
#include "run/command_line.hpp"
#include "run/deck_list_run.hpp"
#include "run/fit_command.hpp"
#include "run/names_list_run.hpp"
#include "run/study_command.hpp"

namespace fsa {

int runFsa(int argc, char** argv, const StartRanks& startRanks) {
  ParsedCommandLine parsed = parseCommandLine(argc, argv);
  if (!parsed.run) {
    if (parsed.status == kExitNormal) {
      std::fputs(parsed.output.c_str(), stdout);
    } else {
      std::fprintf(stderr, "fsa: %s\n", parsed.diagnostic.c_str());
    }
    return parsed.status;
  }
  const CommandLine& line = *parsed.run;
  if (line.command == Command::check) return runDeckChecks(line);
  if (line.command == Command::study) return runStudyCommand(line, startRanks);
  if (line.command == Command::fit) return runFitCommand(line);
  // A time file's or a project file's fault ends a run of decks before any
  // deck runs, with that file's RunEnd.
  try {
    return line.decks.empty() ? runWithNamesList(line) : runDeckList(line);
  } catch (const RunEnd& end) {
    std::fprintf(stderr, "fsa: %s\n", end.message.c_str());
    return end.status;
  }
}

}  // namespace fsa
