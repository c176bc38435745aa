// Fuzzes the project file reader on arbitrary bytes. It must either return
// what the rest of the program may take on trust (limits above zero and
// finite, structures named once with points in one structure at most, every
// point placed in the file) or end the run as a refused input, with one line
// that points into the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "located_message.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"

namespace {

void checkLimit(const std::optional<float>& limit, float least) {
  if (limit && (!std::isfinite(*limit) || !(*limit >= least) || !(*limit > 0.0f))) {
    __builtin_trap();
  }
}

void checkInput(const fsa::ProjectInput& input) {
  checkLimit(input.limits.total, 0.0f);
  checkLimit(input.limits.differential, 0.0f);
  checkLimit(input.limits.angular, 1.0f);
  std::set<std::string> names;
  std::set<std::int32_t> points;
  for (const fsa::StructureInput& structure : input.structures) {
    if (structure.name.empty() || !names.insert(structure.name).second) __builtin_trap();
    if (structure.pointNumbers.empty()) __builtin_trap();
    if (structure.pointNumbers.size() != structure.pointsAt.size()) __builtin_trap();
    if (structure.header.line < 1 || structure.header.column < 1) __builtin_trap();
    for (std::size_t k = 0; k < structure.pointNumbers.size(); ++k) {
      if (!points.insert(structure.pointNumbers[k]).second) __builtin_trap();
      if (structure.pointsAt[k].line < 1 || structure.pointsAt[k].column < 1) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  try {
    checkInput(fsa::parseProjectFile(text, "p.toml"));
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.awaitsDeckName()) __builtin_trap();
    checkLocatedMessage(end.message, text, "p.toml");
  }
  return 0;
}
