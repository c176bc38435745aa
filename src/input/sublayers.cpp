#include "input/sublayers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "records/run_end.hpp"

namespace fsa {

namespace {

/// The largest whole number of half units in a layer of thickness T (none
/// for a layer thinner than 0.5 or one whose bottom is not below its top).
double halfUnitsIn(double thickness) {
  double whole = std::trunc(thickness);
  double count = 2.0 * whole + (thickness - whole >= 0.5 ? 1.0 : 0.0);
  return count > 0.0 ? count : 0.0;
}

}  // namespace

void buildSublayers(ProblemData& data) {
  const int32_t layers = data.control.layerCount;
  auto boundary = [&](int32_t i) { return static_cast<double>(data.layerBoundaryDepth[i]); };

  double needed = 0.0;
  int32_t firstBeyond = 0;  // the first layer whose bottom passes the limit
  for (int32_t i = 1; i <= layers; ++i) {
    needed += halfUnitsIn(boundary(i) - boundary(i - 1));
    if (needed > kMaxSublayers && firstBeyond == 0) firstBeyond = i;
  }
  if (needed > kMaxSublayers) {
    char count[64];
    std::snprintf(count, sizeof count, "%.0f", needed);
    endRunAt(kExitRefused, data.deckPositions.layerBottom[firstBeyond],
             std::string(count) + " sublayers exceed the limit of " +
                 std::to_string(kMaxSublayers) +
                 " (the soil profile is deeper than 387.5 length units from layer " +
                 std::to_string(firstBeyond) + " on)");
  }

  // The sublayer grid runs from the surface in steps of 0.5 whatever the
  // layer boundaries are: a layer gets the half units that fit into its
  // thickness, continuing below the sublayers of the layer above.
  data.sublayers[0].bottomDepth = 0.0f;
  int32_t j = 0;
  for (int32_t i = 1; i <= layers; ++i) {
    const SoilLayer& layer = data.layers[i];
    auto count = static_cast<int32_t>(halfUnitsIn(boundary(i) - boundary(i - 1)));
    for (int32_t k = 0; k < count; ++k) {
      ++j;
      Sublayer& sub = data.sublayers[j];
      sub.number = j;
      sub.layer = i;
      sub.bottomDepth =
          static_cast<float>(static_cast<double>(data.sublayers[j - 1].bottomDepth) + 0.5);
      sub.curveIndex = layer.curveIndex;
      sub.unitWeight = layer.unitWeight;
      sub.thicknessFactor = layer.thicknessFactor;
    }
  }
  data.sublayerCount = j;

  for (int32_t s = 1; s <= j; ++s) {
    Sublayer& sub = data.sublayers[s];
    double top = data.sublayers[s - 1].bottomDepth;
    double bottom = sub.bottomDepth;
    sub.thickness = static_cast<float>(bottom - top);
    sub.centerDepth = static_cast<float>((top + bottom) * 0.5);
    data.depthPoints[2 * s - 1] = static_cast<float>(top);
    data.depthPoints[2 * s] = sub.centerDepth;
  }
  data.depthPoints[2 * j + 1] = data.sublayers[j].bottomDepth;
}

std::vector<int32_t> sublayerLayers(const ProblemData& data) {
  const int32_t sublayers = std::clamp(data.sublayerCount, 0, kMaxSublayers);
  std::vector<int32_t> layerOf(static_cast<std::size_t>(sublayers) + 1, 0);
  for (int32_t s = 1; s <= sublayers; ++s)
    layerOf[static_cast<std::size_t>(s)] = data.sublayers[s].layer;
  return layerOf;
}

}  // namespace fsa
