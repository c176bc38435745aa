#include "soil/soil_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "input/sublayers.hpp"
#include "model/unit_system.hpp"
#include "soil/curve_strain.hpp"

namespace fsa {
namespace {

CompressibilityCurve pointCurve(std::initializer_list<std::pair<float, float>> points) {
  CompressibilityCurve curve;
  for (auto [strain, pressure] : points) {
    ++curve.pointCount;
    curve.strain[curve.pointCount] = strain;
    curve.pressure[curve.pointCount] = pressure;
  }
  return curve;
}

TEST(CurveStrainAt, EveryCase) {
  const CompressibilityCurve curve = pointCurve({{0.01f, 1.0f}, {0.03f, 4.0f}, {0.05f, 16.0f}});
  struct Case {
    float pressure;
    double strain;
    StrainCase where;
  };
  const double mid =
      static_cast<double>(0.01f) + (static_cast<double>(0.03f) - static_cast<double>(0.01f)) / 2.0;
  const Case cases[] = {
      {0.5f, 0.01f, StrainCase::belowFirstPoint},
      {1.0f, 0.01f, StrainCase::atPoint},
      {4.0f, 0.03f, StrainCase::atPoint},
      {16.0f, 0.05f, StrainCase::atPoint},
      {2.0f, mid, StrainCase::interpolated},  // midway in log10 P: the mean strain
      {8.0f, 0.04, StrainCase::interpolated},
      {64.0f, 0.07, StrainCase::aboveLastPoint},  // the last segment extended
  };
  for (const Case& c : cases) {
    CurveStrain got = curveStrainAt(curve, c.pressure);
    EXPECT_EQ(got.where, c.where) << c.pressure;
    EXPECT_NEAR(got.strain, c.strain, 1.0e-7) << c.pressure;
  }
}

TEST(CurveStrainAt, LastSegmentWithoutSlopeHoldsTheLastStrain) {
  // The last two points share one pressure: extending that segment would
  // divide by log10(1), so the strain above it stays at the last point's.
  const CompressibilityCurve curve = pointCurve({{0.005f, 0.5f}, {0.01f, 1.0f}, {0.03f, 1.0f}});
  for (float pressure : {1.0000001f, 1.5f, 1.0e6f}) {
    CurveStrain got = curveStrainAt(curve, pressure);
    EXPECT_EQ(got.where, StrainCase::aboveLastPoint) << pressure;
    EXPECT_EQ(got.strain, 0.03f) << pressure;
  }
  // At the shared pressure the scan stops at the first of the two points.
  EXPECT_EQ(curveStrainAt(curve, 1.0f).strain, 0.01f);
}

/// One layer of the given unit weight, 1 length unit deep, in a unit system.
std::unique_ptr<ProblemData> oneLayer(int32_t unitCode, float unitWeightHeld,
                                      CompressibilityCurve curve) {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = unitCode;
  data->units = unitSystemFor(unitCode);
  data->control.layerCount = 1;
  data->control.curveCount = 1;
  data->layers[1] = SoilLayer{1, 1.0f, unitWeightHeld, 1, 1.0f};
  data->layerBoundaryDepth[1] = 1.0f;
  data->curves[1] = curve;
  buildSublayers(*data);
  return data;
}

TEST(ComputeSoilState, OverburdenPressureAtTheSublayerCentres) {
  CompressibilityCurve slope;
  slope.slope = 0.05f;
  auto us = oneLayer(1, 120.0f, slope);
  computeSoilState(*us);
  EXPECT_EQ(us->sublayers[1].overburdenPressure, 0.03f);  // half of 120 x 0.5 / 1000
  EXPECT_EQ(us->sublayers[2].overburdenPressure, 0.09f);
  EXPECT_EQ(us->sublayers[1].initialStrain, 0.0f);  // a slope curve has no F0

  const auto density = static_cast<float>(18.0 * static_cast<double>(101.972f));
  auto si = oneLayer(2, density, slope);
  computeSoilState(*si);
  const double expected = ((static_cast<double>(9.80665f) * density) * 0.5 * 0.5) / 1000.0;
  EXPECT_EQ(si->sublayers[1].overburdenPressure, static_cast<float>(expected));
  EXPECT_NEAR(si->sublayers[1].overburdenPressure, 4.500, 0.001);
}

TEST(ComputeSoilState, SumCarriesAcrossLayers) {
  auto data = std::make_unique<ProblemData>();
  data->units = unitSystemFor(1);
  data->control.layerCount = 2;
  data->control.curveCount = 1;
  data->layers[1] = SoilLayer{1, 1.0f, 100.0f, 1, 1.0f};
  data->layers[2] = SoilLayer{2, 2.0f, 140.0f, 1, 1.0f};
  data->layerBoundaryDepth[1] = 1.0f;
  data->layerBoundaryDepth[2] = 2.0f;
  buildSublayers(*data);
  computeSoilState(*data);
  const float expected[] = {0.025f, 0.075f, 0.135f, 0.205f};
  for (int j = 1; j <= 4; ++j)
    EXPECT_FLOAT_EQ(data->sublayers[j].overburdenPressure, expected[j - 1]);
}

TEST(ComputeSoilState, InitialStrainFromTheCurve) {
  // 120 lb/ft**3: centres at 0.03 and 0.09 ksf; the curve's points sit there.
  auto data = oneLayer(1, 120.0f, pointCurve({{0.02f, 0.03f}, {0.04f, 0.09f}}));
  computeSoilState(*data);
  EXPECT_EQ(data->sublayers[1].initialStrain, 0.02f);
  EXPECT_EQ(data->sublayers[2].initialStrain, 0.04f);

  auto below = oneLayer(1, 120.0f, pointCurve({{0.02f, 1.0f}, {0.04f, 2.0f}}));
  computeSoilState(*below);
  EXPECT_EQ(below->sublayers[1].initialStrain, 0.02f);  // held flat below the first point
}

}  // namespace
}  // namespace fsa
