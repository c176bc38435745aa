/*
 * Turns the computed results for one settlement point into plain numbers and texts, so that the
 * picture can be drawn without going back to the problem data.
 */
#include "plots/profile_drawing.hpp"

#include <algorithm>

#include "plots/plan_drawing.hpp"

namespace fsa {

ProfileDrawing profileDrawing(const ProblemData& data, int32_t position) {
  ProfileDrawing profile;
  const SettlementPoint& point = data.points[position];
  profile.units = unitNamesFor(data.control.unitSystem);
  profile.title = displayText(data.control.title[0].view());
  profile.position = position;
  profile.pointNo = point.pointNo;
  profile.x = point.x;
  profile.y = point.y;
  profile.firstLayer = point.firstLayer;
  profile.totalSettlement = data.totalSettlement[position];

  const int32_t n = data.sublayerCount;
  for (int32_t j = 1; j <= n; ++j) {
    const Sublayer& sublayer = data.sublayers[j];
    // Sublayer j spans from the bottom of j - 1 to its own bottom, so entry 0 holds the depth
    // where the first one starts.
    profile.sublayerTop.push_back(data.sublayers[j - 1].bottomDepth);
    profile.sublayerBottom.push_back(sublayer.bottomDepth);
    profile.overburden.push_back(sublayer.overburdenPressure);
    profile.stressIncrease.push_back(data.averageStress[position][j]);
  }

  // From the bottom up, summed in double; the top value is then the total
  // up to the rounding of the single-precision total.
  profile.accumulationDepth.resize(static_cast<std::size_t>(n) + 1);
  profile.accumulated.resize(static_cast<std::size_t>(n) + 1);
  double sum = 0.0;
  for (int32_t j = n; j >= 0; --j) {
    profile.accumulationDepth[static_cast<std::size_t>(j)] = data.sublayers[j].bottomDepth;
    // Stored before sublayer j is added: settlements 3, 2, 1 from the top give 6, 3, 1, 0 for j =
    // 0 to 3.
    profile.accumulated[static_cast<std::size_t>(j)] = sum;
    if (j > 0) sum += data.sublayerSettlement[position][j];
  }

  profile.deepest = n > 0 ? static_cast<double>(data.sublayers[n].bottomDepth) : 0.0;
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    const double top = data.layerBoundaryDepth[i - 1];
    const double bottom = data.layerBoundaryDepth[i];
    profile.layers.push_back({i, top, bottom});
    profile.deepest = std::max(profile.deepest, bottom);
  }
  // The negated test also catches NaN; a depth axis needs some length.
  if (!(profile.deepest > 0.0)) profile.deepest = 1.0;

  // A start at sublayer 1, or outside 1..N, leaves countedFrom at 0.
  if (point.startSublayer > 1 && point.startSublayer <= n) {
    profile.countedFrom = data.sublayers[point.startSublayer - 1].bottomDepth;
  }
  return profile;
}

}  // namespace fsa
