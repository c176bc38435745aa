#include "engine/run_steps.hpp"

#include "engine/settlement_engine.hpp"
#include "records/record_writer.hpp"

namespace fsa {

namespace {

void writeBelowCurveWarning(OutputFile& report) {
  writeFixed<
      "/,/,'*********** WARNING *************',/,"
      "'THE CALCULATED STRESS IS LESS THAN THE SMALLEST PRESSURE',/,"
      "'ON THE SOIL COMPRESSIBILITY CURVE. ADD NEW PRESSURE DATA,',/">(report);
}

void writeAboveCurveWarning(OutputFile& report) {
  writeFixed<
      "/,/,'*********** WARNING *************',/,"
      "'THE CALCULATED STRESS IS GREATER THAN THE LARGEST PRESSURE',/,"
      "'ON THE SOIL COMPRESSIBILITY CURVE. THE LAST SEGMENT IS EXTENDED.',/">(report);
}

}  // namespace

void computeStressIncrease(RunContext& run) {
  const int32_t points = run.data.control.pointCount;
  // A watching front end sees each entry's records before the entry is
  // computed, all of them written here on the run's own thread.
  computeDeckStress(run.data, [&run, points](int32_t k) {
    for (int32_t j = 1; j <= points; ++j) {
      writeFixed<"5X,'COMPUTING AREA',I3,' AT POINT',I3">(run.progress, k, j);
    }
  });
}

void computeSettlement(RunContext& run) {
  // One block per point and sublayer off its curve, points ascending and
  // sublayers ascending: the order in which the settlements are summed.
  for (const CurveWarning& warning : computeDeckSettlement(run.data)) {
    if (warning.side == CurveSide::belowCurve) writeBelowCurveWarning(run.report);
    if (warning.side == CurveSide::aboveCurve) writeAboveCurveWarning(run.report);
  }
}

}  // namespace fsa
