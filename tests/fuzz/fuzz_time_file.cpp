// Fuzzes the time file reader on arbitrary bytes. It must either return what
// the rest of the program may take on trust (times above zero and rising,
// consolidating layers that can drain, every real finite) or end the run as
// a refused input, with one line that points into the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "located_message.hpp"
#include "records/run_end.hpp"
#include "time/time_file.hpp"

namespace {

void checkInput(const fsa::TimeInput& input) {
  using fsa::Drainage;
  if (input.times.size() > static_cast<std::size_t>(fsa::kMaxTimes)) __builtin_trap();
  float before = 0.0f;
  for (float time : input.times) {
    if (!std::isfinite(time) || !(time > before)) __builtin_trap();
    before = time;
  }
  if (!std::isfinite(input.constructionTime) || input.constructionTime < 0.0f) __builtin_trap();
  if (input.layers.empty() || input.layers.size() > 25) __builtin_trap();
  bool consolidating = false;
  for (const fsa::LayerTiming& layer : input.layers) {
    if (layer.header.line < 1 || layer.header.column < 1) __builtin_trap();
    if (layer.freeDraining) continue;
    consolidating = true;
    if (!std::isfinite(layer.cv) || !(layer.cv > 0.0f)) __builtin_trap();
    if (!std::isfinite(layer.cAlpha) || layer.cAlpha < 0.0f) __builtin_trap();
    if (!std::isfinite(layer.cAlphaOverCc) || layer.cAlphaOverCc < 0.0f) __builtin_trap();
    if (layer.cAlpha > 0.0f && layer.cAlphaOverCc > 0.0f) __builtin_trap();
    if (layer.top == Drainage::impermeable && layer.bottom == Drainage::impermeable) {
      __builtin_trap();
    }
  }
  if (!consolidating && input.times.empty()) __builtin_trap();
  if (!std::isfinite(input.minStressRatio) || input.minStressRatio < 0.0f) __builtin_trap();
  // Loads: numbered as the deck's entries can be, finite ramps, one removal
  // time, after the removed load's own ramp.
  const float* removal = nullptr;
  for (const fsa::LoadTiming& load : input.loads) {
    if (load.number < 1 || load.number > 150) __builtin_trap();
    if (load.header.line < 1 || load.header.column < 1) __builtin_trap();
    if (!std::isfinite(load.start) || load.start < 0.0f) __builtin_trap();
    const float duration = load.duration.value_or(input.constructionTime);
    if (!std::isfinite(duration) || duration < 0.0f) __builtin_trap();
    if (!load.removed) continue;
    if (!std::isfinite(*load.removed)) __builtin_trap();
    if (!(static_cast<double>(*load.removed) >
          static_cast<double>(load.start) + static_cast<double>(duration))) {
      __builtin_trap();
    }
    if (removal != nullptr && *removal != *load.removed) __builtin_trap();
    removal = &*load.removed;
  }
  // Drains: a real unit cell around a real drain, the smear inside it, a
  // place, finite positive coefficients.
  for (const fsa::LayerTiming& layer : input.layers) {
    if (layer.ch && (!std::isfinite(*layer.ch) || !(*layer.ch > 0.0f))) __builtin_trap();
    if (layer.kh && (!std::isfinite(*layer.kh) || !(*layer.kh > 0.0f))) __builtin_trap();
  }
  for (const fsa::DrainInstallation& drain : input.drains) {
    if (drain.header.line < 1 || drain.header.column < 1) __builtin_trap();
    if (!std::isfinite(drain.spacing) || !(drain.spacing > 0.0f)) __builtin_trap();
    if (!std::isfinite(drain.diameter) || !(drain.diameter > 0.0)) __builtin_trap();
    const double n = fsa::unitCellDiameter(drain) / drain.diameter;
    if (!(n > 1.0) || !(drain.smearRatio >= 1.0f) || !(drain.smearRatio < n)) __builtin_trap();
    if (!std::isfinite(drain.permeabilityRatio) || !(drain.permeabilityRatio > 0.0f)) {
      __builtin_trap();
    }
    if (drain.discharge && (!std::isfinite(*drain.discharge) || !(*drain.discharge > 0.0f))) {
      __builtin_trap();
    }
    if (!std::isfinite(drain.bottom) || !(drain.bottom > 0.0f)) __builtin_trap();
    if (drain.areas.empty() == !drain.region.has_value()) __builtin_trap();
    for (int32_t k : drain.areas) {
      if (k < 1 || k > 150) __builtin_trap();
    }
    if (drain.region) {
      const auto& r = *drain.region;
      if (!(r[0] < r[1]) || !(r[2] < r[3])) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  try {
    checkInput(fsa::parseTimeFile(text, "t.toml"));
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.awaitsDeckName()) __builtin_trap();
    checkLocatedMessage(end.message, text, "t.toml");
  }
  return 0;
}
