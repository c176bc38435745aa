// Fuzzes the fit file reader and the readings reader on arbitrary bytes: a
// text that starts "point," is a readings file, any other a fit file. Each
// must either return what the fit may take on trust or end the run as a
// refused input, with one line that points into the file. A fit file read
// has its Asaoka interval checked against plates read weekly, daily and
// over a century, and, where taken, Asaoka's series made with it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fit/asaoka.hpp"
#include "fit/fit_file.hpp"
#include "fit/fit_job.hpp"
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

/// Plates 1, 2 and 12 read weekly for 300 days, daily for a year, and
/// yearly for a century (times in days).
std::vector<fsa::Reading> plates() {
  std::vector<fsa::Reading> readings;
  for (int day = 7; day <= 300; day += 7) {
    readings.push_back({1, static_cast<float>(day), 0.01f * static_cast<float>(day), {}});
  }
  for (int day = 1; day <= 365; ++day) {
    readings.push_back({2, static_cast<float>(day), 0.001f * static_cast<float>(day), {}});
  }
  for (int year = 1; year <= 100; ++year) {
    const auto y = static_cast<float>(year);
    readings.push_back({12, 365.25f * y, 1.0f - 1.0f / y, {}});
  }
  return readings;
}

void checkAsaoka(const fsa::FitInput& fit, const std::string& text, const std::string& name) {
  if (!fit.asaokaInterval) return;
  if (!(*fit.asaokaInterval > 0.0f) || !std::isfinite(*fit.asaokaInterval)) __builtin_trap();
  const std::vector<fsa::Reading> readings = plates();
  try {
    fsa::checkAsaokaInterval(fit, readings);
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.item != "asaoka_interval") __builtin_trap();
    checkLocatedMessage(end.message, text, name);
    return;
  }
  for (const std::int32_t point : {1, 2, 12}) {
    std::vector<double> times;
    std::vector<double> settlements;
    for (const fsa::Reading& r : readings) {
      if (r.point != point) continue;
      times.push_back(r.time);
      settlements.push_back(r.settlement);
    }
    const fsa::AsaokaResult result =
        fsa::asaoka(times, settlements, *fit.asaokaInterval, std::nullopt);
    if (result.series.size() > static_cast<std::size_t>(fsa::kMostAsaokaIntervals) + 1) {
      __builtin_trap();
    }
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
      const fsa::FitInput fit = fsa::parseFitFile(text, name);
      checkFit(fit);
      checkAsaoka(fit, text, name);
    }
  } catch (const fsa::RunEnd& end) {
    if (end.status != fsa::kExitRefused || end.awaitsDeckName()) __builtin_trap();
    checkLocatedMessage(end.message, text, name);
  }
  return 0;
}
