// Fuzzes a whole run on a deck held in memory: reading, discretisation, soil
// state, every table, the stress and settlement computations. Any end of the
// run other than a RunEnd (a crash, a sanitizer report, an escaping
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "run/run_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fsa;
  MemoryRun memory(std::string(reinterpret_cast<const char*>(bytes), size));
  RunContext run = memory.context();
  try {
    runProblem(run);
  } catch (const RunEnd& end) {
    if (end.status != kExitDataCondition && end.status != kExitRefused) __builtin_trap();
  }
  return 0;
}
