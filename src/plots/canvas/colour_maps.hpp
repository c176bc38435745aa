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

/// The contrast of two colours as the ratio of their relative luminances
/// (sRGB, each offset by 0.05 for flare): 1 for the same luminance, 21 for
/// black on white. Hue is left out: a line must differ in lightness from
/// what it lies on to be seen by everyone and on a grey print.
double contrastRatio(Rgb a, Rgb b);

/// The angular distortion categories from harmless to structural damage:
/// grey, then amber to red, and dark violet beyond. The amber is a dark
/// one: a light amber on its white casing crossing the pale bands of the
/// plan would be barely told from either.
inline constexpr std::array<Rgb, 5> kDistortionColours = {{
    {0.55, 0.55, 0.55},
    {0.86, 0.62, 0.00},
    {0.96, 0.47, 0.09},
    {0.84, 0.15, 0.16},
    {0.42, 0.00, 0.44},
}};

/// The light casing drawn wider under each angular distortion line: it
/// parts a line from the bands of the plan it crosses, the dark ones above
/// all, where the dark violet of the worst category would vanish.
inline constexpr Rgb kDistortionCasing = {1.0, 1.0, 1.0};

/// The colour moved towards white by the fraction `towardWhite` (0 keeps it).
Rgb lightened(Rgb colour, double towardWhite);

}  // namespace fsa
