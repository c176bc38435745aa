/*
 * Turns a parsed command line into one runner's exit status, and holds the fixed sequence that
 * calculates a single deck. The steps of that sequence share one RunContext, so their order
 * matters: input is read and checked first, and tables are written between the computations.
 */
#include "run/run_driver.hpp"

#include <cstdio>
#include <string>

#include "engine/run_steps.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "loads/load_rules.hpp"
#include "records/run_end.hpp"
#include "report/data_error_pages.hpp"
#include "report/load_tables.hpp"
#include "report/result_tables.hpp"
#include "report/soil_tables.hpp"
#include "run/check_run.hpp"
#include "run/command_line.hpp"
#include "run/deck_list_run.hpp"
#include "run/names_list_run.hpp"
#include "run/fit_command.hpp"
#include "run/study_command.hpp"
#include "soil/soil_state.hpp"

namespace fsa {

void runProblem(RunContext& run) {
  readInputDeck(run);
  // One area in either list is enough to stop here, before sublayers are built; the pages go first
  // because the next call ends the run.
  if (!run.data.wrongShapeAreas.empty() || !run.data.offBoundaryAreas.empty()) {
    writeDataErrorPages(run);
    endWithDataErrors(run.data);
  }
  buildSublayers(run.data);
  computeSoilState(run.data);
  writeSoilTables(run);
  writeLoadTables(run);
  computeStressIncrease(run);
  writeStressTable(run);
  // By now the stress table is written, so a settlement step that throws does not prevent it.
  computeSettlement(run);
  writeSettlementTable(run);
  writeReportEnd(run);
}

int runFsa(int argc, char** argv, const StartRanks& startRanks) {
  ParsedCommandLine parsed = parseCommandLine(argc, argv);
  // Without a run, the status picks the stream: kExitNormal prints the output unchanged, anything
  // else a prefixed diagnostic.
  if (!parsed.run) {
    if (parsed.status == kExitNormal) {
      std::fputs(parsed.output.c_str(), stdout);
    } else {
      std::fprintf(stderr, "fsa: %s\n", parsed.diagnostic.c_str());
    }
    return parsed.status;
  }
  // Refers into `parsed`, which outlives every runner called below.
  const CommandLine& line = *parsed.run;
  if (line.command == Command::check) return runDeckChecks(line);
  if (line.command == Command::study) return runStudyCommand(line, startRanks);
  if (line.command == Command::fit) return runFitCommand(line);
  return line.decks.empty() ? runWithNamesList(line) : runDeckList(line);
}

}  // namespace fsa
