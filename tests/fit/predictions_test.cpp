// The predictions of a fit: the same bits on any number of threads, and
// what they are when no sample of the fitted values runs.
#include "fit/predictions.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/fork_join.hpp"
#include "fit/fit_job.hpp"

namespace fsa {
namespace {

const std::string kWarehouse = std::string(FSA_EXAMPLES) + "/warehouse-us/";

/// Every number of the predictions, as bits: NaN included, so that two
/// runs agree only when they agree in every place.
std::vector<std::uint64_t> bitsOf(const Predictions& predictions) {
  std::vector<std::uint64_t> bits = {predictions.samples, predictions.ran};
  auto add = [&bits](const Percentiles& q) {
    for (const double v : {q.p5, q.p50, q.p95}) bits.push_back(std::bit_cast<std::uint64_t>(v));
  };
  for (const PlatePrediction& plate : predictions.plates) {
    for (const Percentiles& q : plate.atTimes) add(q);
    for (const float v : plate.fitted) bits.push_back(std::bit_cast<std::uint32_t>(v));
    for (const float v : plate.unfitted) bits.push_back(std::bit_cast<std::uint32_t>(v));
    add(plate.finalPrimary);
    add(plate.degreeNow);
    add(plate.toCome);
    add(plate.removalReady);
  }
  return bits;
}

TEST(FitPredictions, AreTheSameBitsOnEveryNumberOfThreads) {
  // The warehouse's fit: each sample runs the time code, which spreads its
  // own work over the threads while the samples are spread over them too.
  const FitJob job = prepareFit(FitSource{kWarehouse + "fit.toml", std::nullopt});
  const FitRun run = runFit(job);
  auto predictOn = [&](int threads) {
    tbb::task_arena arena(threads);
    Predictions predictions;
    executeInArena(arena, [&] { predictions = fitPredictions(job, run, job.fit.predict); });
    return bitsOf(predictions);
  };
  const std::vector<std::uint64_t> one = predictOn(1);
  const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  for (const int threads : {cores, 2}) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      EXPECT_EQ(predictOn(threads), one) << threads << " threads, run " << repeat + 1;
    }
  }
}

}  // namespace
}  // namespace fsa
