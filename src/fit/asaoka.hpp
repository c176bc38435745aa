/// \brief Asaoka's construction on one settlement plate, from its readings
/// alone: the final settlement the readings head for, and how far they have
/// come.
///
/// The readings are interpolated (linearly) at a constant interval Δt from
/// the first, S_0, S_1, ..., and S_i = β0 + β1 S_{i-1} is fitted by least
/// squares. Where one term of Terzaghi's series carries the settlement (late
/// in consolidation, the degree above about 60 %), S_i - S_{i-1} shrinks by
/// β1 = exp(-π² cv Δt / (4 Hdr²)) each interval, and the settlement heads
/// for S_ult = β0 / (1 - β1), where the line meets the 45° line. Earlier the
/// higher terms still count, β1 comes out low and so does S_ult: on exact
/// Terzaghi readings between 30 % and 60 % it is about 13 % low.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace fsa {

/// The most intervals a given Δt may cut a plate's readings into: each is a
/// value of the series and a dot of its picture. Daily over 27 years are
/// 10,000; Asaoka's interval is commonly weeks.
inline constexpr double kMostAsaokaIntervals = 10000.0;

struct AsaokaResult {
  double interval = 0.0;       ///< Δt
  std::vector<double> series;  ///< S_0, S_1, ... at the first time + i Δt
  double beta0 = 0.0;
  double beta1 = 0.0;
  /// β0 / (1 - β1); none when β1 >= 1 (the readings head for no limit) or
  /// no line could be fitted.
  std::optional<double> ultimate;
  std::optional<double> degreeNow;  ///< the last reading / S_ult
  /// cv = -4 Hdr² ln β1 / (π² Δt), for a single drained layer of the
  /// drainage path given; none without one or when β1 is not in (0, 1).
  std::optional<double> impliedCv;
  bool noLimit = false;       ///< β1 >= 1
  bool fewIntervals = false;  ///< fewer than 4 intervals: the line rests on too little
};

/// The readings (times increasing) of one plate; `interval` none: the
/// readings' mean interval. Fewer than two readings, an interval longer
/// than they span, or a given one that cuts them into more than
/// kMostAsaokaIntervals, give no line (fewIntervals, no ultimate, no
/// series).
AsaokaResult asaoka(std::span<const double> times, std::span<const double> settlements,
                    std::optional<double> interval, std::optional<double> drainagePath);

}  // namespace fsa
