/// \brief The colour maps of the plan: viridis for settlement, blue-white-red
/// when heave appears next to it.
#pragma once

namespace fsa {

/// A colour with components from 0 to 1.
struct Rgb {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;

  bool operator==(const Rgb&) const = default;
};

/// Viridis (perceptually uniform, readable in grey and by the colour-blind)
/// at t in [0, 1], t clamped: dark violet at 0 through teal to yellow at 1.
Rgb viridis(double t);

/// A diverging map: dark blue at 0, white at 0.5, dark red at 1; t clamped.
Rgb blueWhiteRed(double t);

/// The colour moved towards white by the fraction `towardWhite` (0 keeps it).
Rgb lightened(Rgb colour, double towardWhite);

}  // namespace fsa
