/// \brief The colour maps of the plan: viridis for settlement, blue-white-red
/// when heave appears next to it.
#pragma once

#include <array>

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

/// Eight colours distinct on white and from one another, none of them grey
/// (the colour of the points a picture does not pick out): the usual
/// ten-colour categorical set without its grey and with its olive darkened to
/// read on white. A point drawn in two pictures takes the same colour in both.
inline constexpr std::array<Rgb, 8> kCategoricalColours = {{
    {0.12, 0.47, 0.71},
    {1.00, 0.50, 0.05},
    {0.17, 0.63, 0.17},
    {0.84, 0.15, 0.16},
    {0.58, 0.40, 0.74},
    {0.55, 0.34, 0.29},
    {0.89, 0.47, 0.76},
    {0.58, 0.58, 0.05},
}};

/// A diverging map: dark blue at 0, white at 0.5, dark red at 1; t clamped.
Rgb blueWhiteRed(double t);

/// The colour moved towards white by the fraction `towardWhite` (0 keeps it).
Rgb lightened(Rgb colour, double towardWhite);

}  // namespace fsa
