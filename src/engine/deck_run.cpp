/*
 * Chains the steps of a deck run on one RunContext: each function calls the one before it, then
 * adds its own steps in a fixed order, since later steps work on what earlier ones leave in
 * run.data.
 */
#include "engine/deck_run.hpp"

#include "engine/run_steps.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "report/data_error_pages.hpp"
#include "report/load_tables.hpp"
#include "report/result_tables.hpp"
#include "report/soil_tables.hpp"
#include "soil/soil_state.hpp"

namespace fsa {

void readRunDeck(RunContext& run, DataErrorPages pages) {
  readInputDeck(run);
  if (!run.data.wrongShapeAreas.empty() || !run.data.offBoundaryAreas.empty()) {
    // The pages must come first, because endWithDataErrors ends the run.
    if (pages == DataErrorPages::write) writeDataErrorPages(run);
    endWithDataErrors(run.data);
  }
}

void runDeckToSoilTables(RunContext& run, DataErrorPages pages) {
  readRunDeck(run, pages);
  buildSublayers(run.data);
  computeSoilState(run.data);
  writeSoilTables(run);
}

void runDeck(RunContext& run) {
  runDeckToSoilTables(run, DataErrorPages::write);
  writeLoadTables(run);
  computeStressIncrease(run);
  writeStressTable(run);
  computeSettlement(run);
  writeSettlementTable(run);
  writeReportEnd(run);
}

}  // namespace fsa
