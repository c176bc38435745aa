/*
 * Holds the shape and elevation rules for loaded areas, records the areas that break them, and
 * sets up pile entries behind the areas.
 */
#include "loads/load_rules.hpp"

namespace fsa {

bool hasValidShape(const LoadedArea& area) {
  return area.shape == kShapeRectangle || area.shape == kShapeCircle;
}

bool isAtLayerBoundary(const LoadedArea& area, const ProblemData& data) {
  for (int32_t i = 0; i <= data.control.layerCount; ++i) {
    if (area.elevation == data.layerBoundaryDepth[i]) return true;
  }
  return false;
}

// The rules are tested independently, so one area can stand in both lists.
void checkLoadedArea(ProblemData& data, int32_t m) {
  const LoadedArea& area = data.areas[m];
  if (!hasValidShape(area)) data.wrongShapeAreas.append(m);
  if (!isAtLayerBoundary(area, data)) data.offBoundaryAreas.append(m);
}

LoadedArea& makePileEntry(ProblemData& data, int32_t k) {
  LoadedArea& entry = data.areas[data.control.areaCount + k];
  // Clears whatever the slot held before.
  entry = LoadedArea{};
  entry.shape = kShapePile;
  entry.pileKind = data.pileFoundation.pileKind;
  entry.slope = 0.0f;
  return entry;
}

}  // namespace fsa
