#include "plots/canvas/colour_maps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace fsa {

namespace {

template <std::size_t N>
Rgb interpolated(const std::array<Rgb, N>& samples, double t) {
  if (!(t > 0.0)) return samples.front();  // NaN too
  if (t >= 1.0) return samples.back();
  const double at = t * static_cast<double>(N - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  const double f = at - static_cast<double>(below);
  const Rgb& a = samples[below];
  const Rgb& b = samples[below + 1];
  return {a.red + f * (b.red - a.red), a.green + f * (b.green - a.green),
          a.blue + f * (b.blue - a.blue)};
}

constexpr Rgb rgb8(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0};
}

// Viridis sampled at t = 0, 1/8, .., 1; linear in between is within a few
// levels of 255 of the full table.
constexpr std::array<Rgb, 9> kViridis = {
    rgb8(68, 1, 84),    rgb8(72, 40, 120),  rgb8(62, 73, 137),
    rgb8(49, 104, 142), rgb8(38, 130, 142), rgb8(31, 158, 137),
    rgb8(53, 183, 121), rgb8(110, 206, 88), rgb8(253, 231, 37),
};

// The seven-class red-blue scheme of ColorBrewer, blue end first and pure
// white in the middle, so that zero is white.
constexpr std::array<Rgb, 7> kBlueWhiteRed = {
    rgb8(33, 102, 172),  rgb8(103, 169, 207), rgb8(209, 229, 240), rgb8(255, 255, 255),
    rgb8(253, 219, 199), rgb8(239, 138, 98),  rgb8(178, 24, 43),
};

}  // namespace

Rgb viridis(double t) {
  return interpolated(kViridis, t);
}

Rgb blueWhiteRed(double t) {
  return interpolated(kBlueWhiteRed, t);
}

Rgb lightened(Rgb colour, double towardWhite) {
  const double f = std::clamp(towardWhite, 0.0, 1.0);
  return {colour.red + f * (1.0 - colour.red), colour.green + f * (1.0 - colour.green),
          colour.blue + f * (1.0 - colour.blue)};
}

namespace {

double relativeLuminance(Rgb colour) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

}  // namespace

double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace fsa
