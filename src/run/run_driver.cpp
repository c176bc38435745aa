#include "run/run_driver.hpp"

#include <charconv>
#include <cstdio>
#include <string>

#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "loads/load_rules.hpp"
#include "records/run_end.hpp"
#include "report/data_error_pages.hpp"
#include "report/load_tables.hpp"
#include "report/result_tables.hpp"
#include "report/soil_tables.hpp"
#include "run/command_line.hpp"
#include "run/deck_list_run.hpp"
#include "run/names_list_run.hpp"
#include "settlement/settlement.hpp"
#include "soil/soil_state.hpp"
#include "stress/stress_increase.hpp"

namespace fsa {

namespace {

constexpr int kAreasNamed = 10;

/// The shortest decimal that reads back as the same float.
std::string shortest(float value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

/// The data-error end names each failing area with its identifier, its line
/// and what is wrong with it, ten at most.
[[noreturn]] void endWithDataErrors(const ProblemData& data) {
  int32_t failing = 0;
  int32_t firstFailing = 0;
  std::string list;
  for (int32_t m = 1; m <= data.control.areaCount; ++m) {
    const LoadedArea& area = data.areas[m];
    const bool badShape = !hasValidShape(area);
    const bool offBoundary = !isAtLayerBoundary(area, data);
    if (!badShape && !offBoundary) continue;
    if (++failing == 1) firstFailing = m;
    if (failing > kAreasNamed) continue;
    std::string what = "'" + std::string(area.id.trimmed()) + "' (line " +
                       std::to_string(data.deckPositions.areaIdentifier[m].line) + ")";
    if (badShape) what += " has shape code " + std::to_string(area.shape);
    if (badShape && offBoundary) what += " and";
    if (offBoundary) {
      what += " stands at elevation " + shortest(area.elevation) + ", on no layer boundary";
    }
    list += (failing == 1 ? "" : "; ") + what;
  }
  if (failing > kAreasNamed) list += "; and " + std::to_string(failing - kAreasNamed) + " more";
  endRunAt(kExitDataCondition, data.deckPositions.areaIdentifier[firstFailing],
           std::to_string(failing) +
               (failing == 1 ? " loaded area fails its" : " loaded areas fail their") +
               " checks (see the report file): " + list);
}

}  // namespace

void runProblem(RunContext& run) {
  readInputDeck(run);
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
  computeSettlement(run);
  writeSettlementTable(run);
  writeReportEnd(run);
}

int runFsa(int argc, char** argv) {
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
  return line.decks.empty() ? runWithNamesList(line) : runDeckList(line);
}

}  // namespace fsa
