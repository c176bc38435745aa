#include "stress/stress_increase.hpp"

#include <cmath>

#include "loads/load_rules.hpp"
#include "records/record_writer.hpp"
#include "stress/circular_area_influence.hpp"
#include "stress/pile_spread_influence.hpp"
#include "stress/rectangle_position.hpp"

namespace fsa {

namespace {

const double kFiveDecimals = static_cast<double>(0.00001f);
const double kSnap = static_cast<double>(1.0e-5f);

/// Influence factors carry five meaningful decimals; truncating keeps the
/// stresses stable from machine to machine.
double truncateToFiveDecimals(double value) {
  return std::trunc(value * 100000.0) * kFiveDecimals;
}

void addStress(float& stress, double increase) {
  stress = static_cast<float>(static_cast<double>(stress) + increase);
}

void addRectangle(ProblemData& data, const LoadedArea& area, const RectangleCorners& corners,
                  int32_t j, int32_t depthCount) {
  const SettlementPoint& point = data.points[j];
  DepthTable& stress = data.pointStress[j];
  const RectangleLengths lengths = rectangleLengths(corners, point.x, point.y);
  const PositionCode code = positionCode(lengths);
  const double load = area.loading;
  for (int32_t i = 1; i <= depthCount; ++i) {
    auto z = static_cast<float>(static_cast<double>(data.depthPoints[i]) -
                                static_cast<double>(area.elevation));
    if (z < 0.0f) continue;  // above the loaded level
    addStress(stress[i], rectangleStressFactor(code, lengths, z) * load);
  }
}

void addCircle(ProblemData& data, const LoadedArea& area, int32_t j, int32_t depthCount) {
  const SettlementPoint& point = data.points[j];
  DepthTable& stress = data.pointStress[j];
  const auto radius = static_cast<float>(static_cast<double>(area.xlen) / 2.0);  // xlen: diameter
  const double dx = static_cast<double>(area.centerX) - static_cast<double>(point.x);
  const double dy = static_cast<double>(area.centerY) - static_cast<double>(point.y);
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
    auto z = static_cast<float>(static_cast<double>(data.depthPoints[i]) -
                                static_cast<double>(area.elevation));
    if (std::fabs(static_cast<double>(z)) < kSnap) z = 0.0f;
    if (z < 0.0f) continue;
    double influence = truncateToFiveDecimals(circularAreaInfluence(radius, distance, z));
    addStress(stress[i], influence * load);
  }
}

void addPile(ProblemData& data, const LoadedArea& pile, int32_t j, int32_t depthCount) {
  const SettlementPoint& point = data.points[j];
  DepthTable& stress = data.pointStress[j];
  const double load = pile.loading;
  bool positiveMet = false;
  for (int32_t i = 1; i <= depthCount; ++i) {
    const float depth = data.depthPoints[i];
    if (static_cast<double>(depth) - static_cast<double>(pile.elevation) < kSnap) continue;
    float influence =
        pileSpreadInfluence(pile.pileKind, pile.noFrictionDepth, pile.pileLength, pile.ylen,
                            pile.xlen, depth, pile.centerX, pile.centerY, point.x, point.y);
    double increase = truncateToFiveDecimals(influence) * load;
    // The first depth point the spread reaches lies at the fictitious
    // footing itself, where the load is still carried by the piles.
    if (!positiveMet && influence > 0.0f) {
      increase = 0.0;
      positiveMet = true;
    }
    addStress(stress[i], increase);
  }
}

void averageOverSublayers(ProblemData& data) {
  for (int32_t j = 1; j <= data.control.pointCount; ++j) {
    const DepthTable& stress = data.pointStress[j];
    SublayerTable& average = data.averageStress[j];
    const int32_t start = data.points[j].startSublayer;
    for (int32_t i = 1; i <= data.sublayerCount; ++i) {
      if (i < start) {
        average[i] = 0.0f;
        continue;
      }
      // Simpson's rule over the top, centre and bottom of the sublayer.
      double top = stress[2 * i - 1];
      double centre = stress[2 * i];
      double bottom = stress[2 * i + 1];
      average[i] = static_cast<float>((4.0 * centre + top + bottom) / 6.0);
    }
  }
}

}  // namespace

void computeStressIncrease(RunContext& run) {
  ProblemData& data = run.data;
  const int32_t points = data.control.pointCount;
  const int32_t depthCount = 2 * data.sublayerCount + 1;
  for (int32_t j = 1; j <= points; ++j) {
    DepthTable& stress = data.pointStress[j];
    for (int32_t i = 1; i <= depthCount; ++i) stress[i] = 0.0f;
  }

  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    const LoadedArea& entry = data.areas[k];
    const bool rectangle = entry.shape != kShapeCircle && entry.shape != kShapePile;
    const RectangleCorners corners = rectangle ? rectangleCorners(entry) : RectangleCorners{};
    for (int32_t j = 1; j <= points; ++j) {
      writeFixed<"5X,'COMPUTING AREA',I3,' AT POINT',I3">(run.progress, k, j);
      if (entry.shape == kShapeCircle) {
        addCircle(data, entry, j, depthCount);
      } else if (entry.shape == kShapePile) {
        addPile(data, entry, j, depthCount);
      } else {
        addRectangle(data, entry, corners, j, depthCount);
      }
    }
  }
  averageOverSublayers(data);
}

}  // namespace fsa
