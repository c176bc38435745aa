#include "plots/plan/contour_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace fsa {

namespace {

/// A step of the 1-2-5 series: mantissa times 10**exponent.
struct Step {
  int mantissa;  ///< 1, 2 or 5
  int exponent;

  double value() const { return times(1); }

  /// k steps, rounded once: 0.1 * 3 would give 0.30000000000000004, 3 / 10 gives 0.3.
  double times(int64_t k) const {
    const double units = static_cast<double>(k * mantissa);
    if (exponent >= 0) return units * std::pow(10.0, exponent);
    return units / std::pow(10.0, -exponent);
  }

  /// The next smaller step: 5 -> 2 -> 1 -> 0.5.
  Step finer() const {
    if (mantissa == 5) return {2, exponent};
    if (mantissa == 2) return {1, exponent};
    return {5, exponent - 1};
  }
};

/// Multiples lo..hi of the step that cover [low, high]. A value within a
/// billionth of a step of a multiple counts as on it, so that 2.0 with a
/// step of 0.2 ends at 10 steps, not 11.
struct Span {
  int64_t lo;
  int64_t hi;

  int64_t count() const { return hi - lo + 1; }
};

Span coverOf(double low, double high, Step step) {
  const double s = step.value();
  constexpr double kSlack = 1e-9;
  return {static_cast<int64_t>(std::floor(low / s + kSlack)),
          static_cast<int64_t>(std::ceil(high / s - kSlack))};
}

}  // namespace

LevelSteps contourLevels(double low, double high) {
  // Start from a step at least as wide as the range (at most three levels)
  // and refine while the levels stay few enough.
  Step step{1, static_cast<int>(std::floor(std::log10(high - low))) + 1};
  Span span = coverOf(low, high, step);
  for (;;) {
    const Step next = step.finer();
    const Span nextSpan = coverOf(low, high, next);
    if (nextSpan.count() > kMostLevels) break;  // too many: keep the coarser step
    step = next;
    span = nextSpan;
  }
  LevelSteps result;
  result.step = step.value();
  for (int64_t k = span.lo; k <= span.hi; ++k) result.levels.push_back(step.times(k));
  return result;
}

std::optional<ContourScale> contourScale(std::span<const float> field) {
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  for (float v : field) {
    if (!std::isfinite(v)) continue;
    const double value = v;
    if (!any || value < low) low = value;
    if (!any || value > high) high = value;
    any = true;
  }
  if (!any || !(high > low)) return std::nullopt;

  ContourScale scale;
  scale.low = low;
  scale.high = high;
  LevelSteps steps = contourLevels(low, high);
  scale.step = steps.step;
  scale.levels = std::move(steps.levels);
  for (double level : scale.levels) {
    if (level > low && level < high) scale.lineLevels.push_back(level);
  }
  scale.diverging = low < 0.0;

  const std::size_t bands = scale.levels.size() - 1;
  const double reach = std::max(std::fabs(scale.levels.front()), std::fabs(scale.levels.back()));
  for (std::size_t i = 0; i < bands; ++i) {
    if (scale.diverging) {
      // Centred on zero: the colour follows the value, so that a band just
      // below zero is as pale as the one just above it.
      const double middle = 0.5 * (scale.levels[i] + scale.levels[i + 1]);
      scale.bandColours.push_back(lightened(blueWhiteRed(0.5 + 0.5 * middle / reach), 0.15));
    } else {
      // Reversed, pale where nothing settles and dark where most does, and
      // paler than the map itself, so that lines and labels stay readable
      // on its darkest end.
      const double t = bands > 1 ? static_cast<double>(i) / static_cast<double>(bands - 1) : 0.5;
      scale.bandColours.push_back(lightened(viridis(1.0 - t), 0.4));
    }
  }
  return scale;
}

}  // namespace fsa
