// Fuzzes a whole run on a deck held in memory: reading, discretisation, soil
// state, every table, the stress and settlement computations. Any end of the
// run other than a RunEnd (a crash, a sanitizer report, an escaping
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "run/run_driver.hpp"
#include "run/run_end.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fsa;
  auto data = std::make_unique<ProblemData>();
  InputFile deck(kDeckUnit, "deck.dat", std::string(reinterpret_cast<const char*>(bytes), size));
  OutputFile report = OutputFile::inMemory(kReportUnit, "report");
  OutputFile results = OutputFile::inMemory(kResultsUnit, "results");
  OutputFile progress = OutputFile::inMemory(kProgressUnit, "progress");
  OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");
  RunContext run{*data, deck, report, results, progress, console};
  try {
    runProblem(run);
  } catch (const RunEnd& end) {
    if (end.status != kExitDataCondition && end.status != kExitRefused) __builtin_trap();
  }
  return 0;
}
