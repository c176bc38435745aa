#include "stress/load_entry_stress.hpp"

#include <cmath>

#include "loads/load_rules.hpp"
#include "stress/circular_area_influence.hpp"
#include "stress/pile_spread_influence.hpp"

namespace fsa {

namespace {

const double kFiveDecimals = static_cast<double>(0.00001f);
const double kSnap = static_cast<double>(1.0e-5f);

/// Influence factors carry five meaningful decimals; truncating keeps the
/// stresses stable from machine to machine.
double truncateToFiveDecimals(double value) {
  return std::trunc(value * 100000.0) * kFiveDecimals;
}

/// Each entry's increase is added to what the column holds and rounded to
/// single precision at once, so a column summed in entry order is the same
/// whichever thread sums it.
void addStress(float& stress, double increase) {
  stress = static_cast<float>(static_cast<double>(stress) + increase);
}

float depthBelow(float depth, float elevation) {
  return static_cast<float>(static_cast<double>(depth) - static_cast<double>(elevation));
}

/// Each entry hands its increase at depth point i to `add(i, increase)`:
/// added into a column at once, or kept for columns summed later over some
/// of the entries.
template <typename Add>
void addRectangle(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
                  int32_t depthCount, const Add& add) {
  const LoadedArea& area = plan.entry;
  // The lengths and the position code depend on the point only.
  const RectangleLengths lengths = rectangleLengths(plan.corners, x, y);
  const PositionCode code = positionCode(lengths);
  const double load = area.loading;
  for (int32_t i = 1; i <= depthCount; ++i) {
    const float z = depthBelow(depthPoints[i], area.elevation);
    if (z < 0.0f) continue;  // above the loaded level
    add(i, rectangleStressFactor(code, lengths, z) * load);
  }
}

template <typename Add>
void addCircle(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
               int32_t depthCount, const Add& add) {
  const LoadedArea& area = plan.entry;
  const float radius = plan.radius;
  // A circle of no diameter has no area and so carries no force, whatever
  // its pressure: like a rectangle of no size it adds nothing to the column.
  // Left to the formula, a point at its centre at the loaded level would
  // take 0/0 and carry a NaN into every total below it.
  if (radius == 0.0f) return;
  const double dx = static_cast<double>(area.centerX) - static_cast<double>(x);
  const double dy = static_cast<double>(area.centerY) - static_cast<double>(y);
  // The rim test looks at the distance as computed: narrowing it first would
  // move points that lie within 1e-5 of the rim off it in a thin band.
  const double exactDistance = std::sqrt(dx * dx + dy * dy);
  // A point within 1e-5 of the rim is taken as under it, where the
  // off-axis formula has its own branch.
  const float distance = std::fabs(static_cast<double>(radius) - exactDistance) < kSnap
                             ? radius
                             : static_cast<float>(exactDistance);
  const double load = area.loading;
  for (int32_t i = 1; i <= depthCount; ++i) {
    float z = depthBelow(depthPoints[i], area.elevation);
    if (std::fabs(static_cast<double>(z)) < kSnap) z = 0.0f;
    if (z < 0.0f) continue;
    const double influence = truncateToFiveDecimals(circularAreaInfluence(radius, distance, z));
    add(i, influence * load);
  }
}

template <typename Add>
void addPile(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
             int32_t depthCount, const Add& add) {
  const LoadedArea& pile = plan.entry;
  const double load = pile.loading;
  bool positiveMet = false;
  for (int32_t i = 1; i <= depthCount; ++i) {
    const float depth = depthPoints[i];
    if (static_cast<double>(depth) - static_cast<double>(pile.elevation) < kSnap) continue;
    const float influence =
        pileSpreadInfluence(pile.pileKind, pile.noFrictionDepth, pile.pileLength, pile.ylen,
                            pile.xlen, depth, pile.centerX, pile.centerY, x, y);
    double increase = truncateToFiveDecimals(influence) * load;
    // The first depth point the spread reaches lies at the fictitious
    // footing itself, where the load is still carried by the piles.
    if (!positiveMet && influence > 0.0f) {
      increase = 0.0;
      positiveMet = true;
    }
    add(i, increase);
  }
}

template <typename Add>
void visitEntryStress(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
                      int32_t depthCount, const Add& add) {
  switch (plan.kind) {
    case LoadEntryPlan::Kind::circle:
      addCircle(plan, x, y, depthPoints, depthCount, add);
      return;
    case LoadEntryPlan::Kind::pile:
      addPile(plan, x, y, depthPoints, depthCount, add);
      return;
    case LoadEntryPlan::Kind::rectangle:
      addRectangle(plan, x, y, depthPoints, depthCount, add);
      return;
  }
}

}  // namespace

LoadEntryPlan planLoadEntry(const LoadedArea& entry) {
  LoadEntryPlan plan;
  plan.entry = entry;
  if (entry.shape == kShapeCircle) {
    plan.kind = LoadEntryPlan::Kind::circle;
    plan.radius = static_cast<float>(static_cast<double>(entry.xlen) / 2.0);
  } else if (entry.shape == kShapePile) {
    plan.kind = LoadEntryPlan::Kind::pile;
  } else {
    plan.kind = LoadEntryPlan::Kind::rectangle;
    plan.corners = rectangleCorners(entry);
  }
  return plan;
}

void addEntryStress(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
                    int32_t depthCount, DepthTable& column) noexcept {
  visitEntryStress(plan, x, y, depthPoints, depthCount,
                   [&column](int32_t i, double increase) { addStress(column[i], increase); });
}

void entryStressIncreases(const LoadEntryPlan& plan, float x, float y,
                          const DepthTable& depthPoints, int32_t depthCount,
                          double* increases) noexcept {
  for (int32_t i = 1; i <= depthCount; ++i) increases[i] = 0.0;
  visitEntryStress(plan, x, y, depthPoints, depthCount,
                   [increases](int32_t i, double increase) { increases[i] = increase; });
}

void addStressIncreases(const double* increases, int32_t depthCount, DepthTable& column) noexcept {
  for (int32_t i = 1; i <= depthCount; ++i) addStress(column[i], increases[i]);
}

void averageOverSublayers(const DepthTable& column, int32_t sublayerCount, int32_t startSublayer,
                          SublayerTable& average) noexcept {
  for (int32_t i = 1; i <= sublayerCount; ++i) {
    if (i < startSublayer) {
      average[i] = 0.0f;
      continue;
    }
    // Simpson's rule over the top, centre and bottom of the sublayer.
    const double top = column[2 * i - 1];
    const double centre = column[2 * i];
    const double bottom = column[2 * i + 1];
    average[i] = static_cast<float>((4.0 * centre + top + bottom) / 6.0);
  }
}

}  // namespace fsa
