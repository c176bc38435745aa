#include "stress/stress_increase.hpp"

#include "engine/settlement_engine.hpp"
#include "records/record_writer.hpp"

namespace fsa {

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

}  // namespace fsa
