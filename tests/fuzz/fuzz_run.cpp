// Fuzzes a whole run on a deck held in memory: reading, discretisation, soil
// state, every table, the stress and settlement computations, and after a
// normal end the JSON document and both CSV tables made from the results.
// Any end of the run other than a RunEnd (a crash, a sanitizer report, an
// escaping exception) is a finding, and so is a results document that does
// not parse or a CSV row whose fields do not match its header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/deck_run.hpp"
#include "exports/results_csv.hpp"
#include "exports/results_json.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"

namespace {

/// Every row of the table holds as many fields as its header, and every row
/// ends with a line feed.
bool wellFormedCsv(std::string_view csv) {
  if (csv.empty() || csv.back() != '\n') return false;
  std::ptrdiff_t headerCommas = -1;
  while (!csv.empty()) {
    const std::size_t end = csv.find('\n');
    const std::string_view row = csv.substr(0, end);
    const std::ptrdiff_t commas = std::count(row.begin(), row.end(), ',');
    if (headerCommas < 0) headerCommas = commas;
    if (commas != headerCommas) return false;
    csv.remove_prefix(end + 1);
  }
  return true;
}

/// The writers a run with --json and --csv calls after a normal end, here in
/// memory. Only a RunEnd may leave them.
void writeExports(const fsa::ProblemData& data) {
  try {
    const std::string json = fsa::resultsJson(data, "deck");
    if (!nlohmann::json::accept(json)) __builtin_trap();
    if (!wellFormedCsv(fsa::pointsCsv(data))) __builtin_trap();
    if (!wellFormedCsv(fsa::sublayersCsv(data))) __builtin_trap();
  } catch (const fsa::RunEnd&) {
  } catch (...) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fsa;
  MemoryRun memory(std::string(reinterpret_cast<const char*>(bytes), size));
  RunContext run = memory.context();
  try {
    runDeck(run);
  } catch (const RunEnd& end) {
    if (end.status != kExitDataCondition && end.status != kExitRefused) __builtin_trap();
    return 0;
  }
  writeExports(*memory.data);
  return 0;
}
