// Fuzzes the fit file reader and the readings reader on arbitrary bytes: a
// text that starts "point," is a readings file, any other a fit file. Each
// must either return what the fit may take on trust or end the run as a
// refused input, with one line that points into the file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fit/fit_file.hpp"
#include "located_message.hpp"
#include "records/run_end.hpp"

namespace {

constexpr std::array<std::int32_t, 4> kPoints = {1, 2, 3, 12};

void checkFit(const fsa::FitInput& fit) {
  if (fit.parameters.empty() || fit.deck.name.empty() || fit.time.name.empty() ||
      fit.readings.name.empty()) {
    __builtin_trap();
  }
  for (const fsa::FitParameter& p : fit.parameters) {
    if (p.variable.item.empty() || p.variable.where.line < 1) __builtin_trap();
    if (p.lower && !std::isfinite(*p.lower)) __builtin_trap();
    if (p.upper && !std::isfinite(*p.upper)) __builtin_trap();
    if (p.lower && p.upper && !(*p.upper > *p.lower)) __builtin_trap();
  }
  for (std::size_t k = 0; k < fit.predict.size(); ++k) {
    if (!(fit.predict[k] > 0.0f) || !std::isfinite(fit.predict[k])) __builtin_trap();
    if (k > 0 && !(fit.predict[k] > fit.predict[k - 1])) __builtin_trap();
  }
  if (fit.samples < 10 || fit.samples > 10000) __builtin_trap();
}

void checkReadings(const std::vector<fsa::Reading>& readings) {
  if (readings.empty()) __builtin_trap();
  std::map<std::int32_t, float> last;
  for (const fsa::Reading& r : readings) {
    if (std::find(kPoints.begin(), kPoints.end(), r.point) == kPoints.end()) __builtin_trap();
    if (!(r.time > 0.0f) || !std::isfinite(r.time) || !std::isfinite(r.settlement)) {
      __builtin_trap();
    }
    const auto before = last.find(r.point);
    if (before != last.end() && !(r.time > before->second)) __builtin_trap();
    last[r.point] = r.time;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  const bool readings = text.starts_with("point,");
  const std::string name = readings ? "p.csv" : "f.toml";
  try {
    if (readings) {
      checkReadings(fsa::parseReadings(text, name, kPoints));
    } else {
      checkFit(fsa::parseFitFile(text, name));
    }
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.awaitsDeckName()) __builtin_trap();
    checkLocatedMessage(end.message, text, name);
  }
  return 0;
}
