#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/run_steps.hpp"
#include "input/sublayers.hpp"
#include "model/memory_run.hpp"
#include "model/unit_system.hpp"
#include "soil/soil_state.hpp"

namespace fsa {
namespace {

const std::string kBelowWarning =
    "\r\n\r\n*********** WARNING *************\r\n"
    "THE CALCULATED STRESS IS LESS THAN THE SMALLEST PRESSURE\r\n"
    "ON THE SOIL COMPRESSIBILITY CURVE. ADD NEW PRESSURE DATA,\r\n\r\n";
const std::string kAboveWarning =
    "\r\n\r\n*********** WARNING *************\r\n"
    "THE CALCULATED STRESS IS GREATER THAN THE LARGEST PRESSURE\r\n"
    "ON THE SOIL COMPRESSIBILITY CURVE. THE LAST SEGMENT IS EXTENDED.\r\n\r\n";

/// One layer 2 units deep (4 sublayers) of 120 lb/ft**3 on one curve; the
/// overburden pressures at the centres are 0.03, 0.09, 0.15 and 0.21.
struct SettlementProblem : MemoryRun {
  SettlementProblem(int32_t unitCode, const CompressibilityCurve& curve, int32_t points = 1,
                    float thicknessFactor = 1.0f) {
    data->control.unitSystem = unitCode;
    data->units = unitSystemFor(unitCode);
    data->control.layerCount = 1;
    data->control.curveCount = 1;
    data->layers[1] = SoilLayer{1, 2.0f, 120.0f, 1, thicknessFactor};
    data->layerBoundaryDepth[1] = 2.0f;
    data->curves[1] = curve;
    data->control.pointCount = points;
    for (int32_t p = 1; p <= points; ++p) data->points[p].startSublayer = 1;
    buildSublayers(*data);
    computeSoilState(*data);
  }

  void stress(int32_t p, int32_t s, float value) { data->averageStress[p][s] = value; }
  float settlement(int32_t p, int32_t s) const { return data->sublayerSettlement[p][s]; }

  void run() {
    RunContext run = context();
    computeSettlement(run);
  }
};

CompressibilityCurve pointCurve() {
  CompressibilityCurve curve;
  curve.pointCount = 3;
  curve.strain[1] = 0.01f;
  curve.pressure[1] = 0.02f;
  curve.strain[2] = 0.02f;
  curve.pressure[2] = 0.5f;
  curve.strain[3] = 0.04f;
  curve.pressure[3] = 5.0f;
  return curve;
}

CompressibilityCurve slopeCurve(float slope) {
  CompressibilityCurve curve;
  curve.slope = slope;
  return curve;
}

TEST(ComputeSettlement, NoStressNoSettlement) {
  for (const CompressibilityCurve& curve :
       {pointCurve(), slopeCurve(0.05f), slopeCurve(-0.05f), slopeCurve(0.0f)}) {
    SettlementProblem problem(1, curve);
    problem.run();
    for (int32_t s = 1; s <= 4; ++s) EXPECT_EQ(problem.settlement(1, s), 0.0f);
    EXPECT_EQ(problem.data->totalSettlement[1], 0.0f);
  }
}

TEST(ComputeSettlement, PointCurveStrainIncrease) {
  SettlementProblem problem(1, pointCurve());
  problem.stress(1, 2, 0.41f);  // p1 = 0.09 + 0.41 = 0.5, a curve pressure
  problem.run();
  const Sublayer& sub = problem.data->sublayers[2];
  const double f0 = sub.initialStrain;
  const auto expected =
      static_cast<float>((((static_cast<double>(0.02f) - f0) * 0.5) / (1.0 - f0)) * 12.0);
  EXPECT_EQ(problem.settlement(1, 2), expected);
  EXPECT_EQ(problem.data->totalSettlement[1], expected);
  EXPECT_EQ(problem.report.contents(), "");  // equal to a point: no warning
}

TEST(ComputeSettlement, BelowAndAboveTheCurveWarn) {
  CompressibilityCurve curve = pointCurve();
  curve.pressure[1] = 0.2f;  // sublayers 1 and 2 start below the curve
  SettlementProblem problem(1, curve, 2);
  problem.stress(1, 1, 0.01f);  // 0.04: below the first point, a block
  problem.stress(2, 1, 0.01f);  // the same for the second point, a second block
  problem.stress(1, 3, 10.0f);  // 10.15: above the last point
  problem.run();
  // Point 1: sublayers 1 and 2 below (the second without stress), 3 above,
  // 4 on the curve; point 2: sublayers 1 to 3 below. One block each.
  EXPECT_EQ(problem.report.contents(), kBelowWarning + kBelowWarning + kAboveWarning +
                                           kBelowWarning + kBelowWarning + kBelowWarning);
  // Below the curve the strain is held at the first point's: no change, no settlement.
  EXPECT_EQ(problem.settlement(1, 1), 0.0f);
  EXPECT_GT(problem.settlement(1, 3), 0.0f);
}

TEST(ComputeSettlement, SlopeCurves) {
  // Strain per log cycle: log10(p1 / p0) x T x S x 12.
  SettlementProblem logCurve(1, slopeCurve(0.05f), 1, 2.0f);
  logCurve.stress(1, 1, 0.27f);  // p0 0.03, p1 0.3: one log cycle
  logCurve.run();
  const double p1 = static_cast<float>(0.03 + static_cast<double>(0.27f));
  const auto expected = static_cast<float>(std::log10(p1 / static_cast<double>(0.03f)) *
                                           ((0.5 * 2.0) * static_cast<double>(0.05f)) * 12.0);
  EXPECT_EQ(logCurve.settlement(1, 1), expected);
  EXPECT_NEAR(expected, 0.6, 1.0e-5);

  // A negative value is the strain per unit pressure, applied to the increase itself.
  SettlementProblem linear(2, slopeCurve(-0.004f));
  linear.stress(1, 1, 10.0f);
  linear.run();
  EXPECT_FLOAT_EQ(linear.settlement(1, 1), 0.5f * 0.004f * 10.0f * 1000.0f);
}

TEST(ComputeSettlement, StartSublayerAndTotals) {
  SettlementProblem problem(2, slopeCurve(-0.01f));
  problem.data->points[1].startSublayer = 3;
  for (int32_t s = 1; s <= 4; ++s) problem.stress(1, s, 1.0f / 3.0f);
  problem.run();
  EXPECT_EQ(problem.settlement(1, 1), 0.0f);
  EXPECT_EQ(problem.settlement(1, 2), 0.0f);
  const float each = problem.settlement(1, 3);
  EXPECT_GT(each, 0.0f);
  EXPECT_EQ(problem.settlement(1, 4), each);
  EXPECT_EQ(problem.data->totalSettlement[1], static_cast<float>(static_cast<double>(each) + each));
}

TEST(ComputeSettlement, NoPointsWriteNothing) {
  SettlementProblem problem(1, pointCurve(), 0);
  problem.run();
  EXPECT_EQ(problem.report.contents(), "");
}

}  // namespace
}  // namespace fsa
