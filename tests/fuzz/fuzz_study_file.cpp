// Fuzzes the study file reader on arbitrary bytes. It must either return
// what the sampler and the study run may take on trust (a usable distribution
// or value list for every variable, a sample count in range) or end the run
// as a refused input, with one line that points into the file. What it
// returns is then sampled: every value of the first samples must be finite
// and within the variable's bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "located_message.hpp"
#include "records/run_end.hpp"
#include "studies/sampling.hpp"
#include "studies/study_file.hpp"

namespace {

using fsa::Distribution;
using fsa::SamplingMethod;

bool finite(float value) {
  return std::isfinite(value);
}

void checkVariable(const fsa::StudyVariable& v, SamplingMethod method) {
  if (v.item.empty() || v.where.line < 1 || v.where.column < 1) __builtin_trap();
  if (v.entry < 0) __builtin_trap();
  if (method == SamplingMethod::sweep) {
    if (v.values.empty() || !std::all_of(v.values.begin(), v.values.end(), finite)) {
      __builtin_trap();
    }
    return;
  }
  switch (v.distribution) {
    case Distribution::normal:
    case Distribution::lognormal:
      if (!finite(v.mean) || !finite(v.sd) || !(v.sd > 0.0f)) __builtin_trap();
      if (v.distribution == Distribution::lognormal && !(v.mean > 0.0f)) __builtin_trap();
      if (v.hasMin && v.hasMax && !(v.min < v.max)) __builtin_trap();
      break;
    case Distribution::triangular:
      if (v.mode < v.min || v.mode > v.max) __builtin_trap();
      [[fallthrough]];
    case Distribution::uniform:
      if (!finite(v.min) || !finite(v.max) || !(v.min < v.max)) __builtin_trap();
      break;
  }
}

void checkStudy(const fsa::StudyInput& study) {
  if (study.variables.empty() || study.deckName.empty()) __builtin_trap();
  if (study.sampleCount < 1) __builtin_trap();
  const std::uint64_t most =
      study.method == SamplingMethod::sweep ? fsa::kMaxSweepSamples : fsa::kMaxRandomSamples;
  if (study.sampleCount > most) __builtin_trap();
  for (std::size_t k = 1; k < study.limits.size(); ++k) {
    if (!(study.limits[k] > study.limits[k - 1])) __builtin_trap();
  }
  for (const fsa::StudyVariable& v : study.variables) checkVariable(v, study.method);
  // Time items and times only with a time file; a time item names its
  // layer or area by number, its drains by a name, construction_time by
  // neither.
  if (study.timeName.empty() && (study.hasTimeItems() || !study.atTimes.empty())) {
    __builtin_trap();
  }
  for (std::size_t k = 0; k < study.atTimes.size(); ++k) {
    if (!(study.atTimes[k] > 0.0f) || !finite(study.atTimes[k])) __builtin_trap();
    if (k > 0 && !(study.atTimes[k] > study.atTimes[k - 1])) __builtin_trap();
  }
  for (const fsa::StudyVariable& v : study.variables) {
    const bool named = v.timeField == fsa::TimeField::spacing;
    const bool numbered =
        v.isTimeItem() && !named && v.timeField != fsa::TimeField::constructionTime;
    if (named != !v.drains.empty()) __builtin_trap();
    if (numbered && v.entry < 1) __builtin_trap();
  }

  // A Latin hypercube plan shuffles every stratum: keep the fuzzer fast.
  if (study.method == SamplingMethod::latinHypercube && study.sampleCount > 4096) return;
  const fsa::SamplingPlan plan(study);
  const std::uint64_t samples = std::min<std::uint64_t>(study.sampleCount, 16);
  for (std::size_t index = 0; index < study.variables.size(); ++index) {
    const fsa::StudyVariable& v = study.variables[index];
    const bool bounded =
        study.method != SamplingMethod::sweep &&
        (v.distribution == Distribution::uniform || v.distribution == Distribution::triangular);
    for (std::uint64_t k = 1; k <= samples; ++k) {
      const double x = plan.value(index, k);
      if (!std::isfinite(x)) __builtin_trap();
      if ((bounded || v.hasMin) && study.method != SamplingMethod::sweep && x < v.min) {
        __builtin_trap();
      }
      if ((bounded || v.hasMax) && study.method != SamplingMethod::sweep && x > v.max) {
        __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  try {
    checkStudy(fsa::parseStudyFile(text, "s.toml"));
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.awaitsDeckName()) __builtin_trap();
    checkLocatedMessage(end.message, text, "s.toml");
  }
  return 0;
}
