/// \brief The contour levels and band colours of a settlement field.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "plots/canvas/colour_maps.hpp"

namespace fsa {

/// Contour levels at a round step: consecutive multiples of the step, which
/// is 1, 2 or 5 times a power of ten.
struct LevelSteps {
  double step = 0.0;
  std::vector<double> levels;  ///< ascending
};

inline constexpr int kMostLevels = 12;

/// Levels for values from low to high (finite, low < high): consecutive
/// multiples of the finest 1-2-5 step that needs no more than 12 of them,
/// the first at or below low and the last the first at or above high, so
/// that the colour bar ends where the values do. A 1-2-5 step at most 2.5
/// times the next finer one, that gives at least five levels.
LevelSteps contourLevels(double low, double high);

/// What the plan shades and labels.
struct ContourScale {
  double low = 0.0;   ///< lowest finite value of the field
  double high = 0.0;  ///< highest
  double step = 0.0;
  std::vector<double> levels;      ///< band edges, 5 to 12 (contourLevels)
  std::vector<double> lineLevels;  ///< the levels strictly between low and high: the labelled lines
  /// Heave (a negative value) on the field: the colours diverge from white
  /// at zero, blue for heave and red for settlement. Otherwise viridis
  /// reversed, from pale yellow at the least settlement to violet at the most.
  bool diverging = false;
  std::vector<Rgb> bandColours;  ///< one per band between consecutive levels
};

/// The scale of a field; none when no value is finite or all finite values
/// are equal (zero everywhere, say), since there is nothing to contour.
std::optional<ContourScale> contourScale(std::span<const float> field);

}  // namespace fsa
