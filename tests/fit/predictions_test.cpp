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
#include "fit/fit_outputs.hpp"
#include "records/run_end.hpp"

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

TEST(FitPredictions, NotMadeWhenNoSampleRunsAndNoFileHoldsANonFiniteNumber) {
  // The soft clay's curve and cv fitted to the warehouse's plates, the
  // covariance scaled: as it is every sample runs; a spread as wide as a
  // slipped reading gives, and the cv drawn passes what a float holds in
  // every sample.
  const FitJob job = prepareFit(
      FitSource{kWarehouse + "cv.toml",
                "deck = \"deck.dat\"\ntime = \"time-surcharge.toml\"\nreadings = \"plates.csv\"\n"
                "vary = [\"curve.2.strain_factor\", \"time.layer.2.cv\"]\nfrom = 14\n"
                "predict = [400]\nsamples = 20\n"});
  const FitRun fitted = runFit(job);
  const ProblemData& data = *job.deck.data;
  struct Case {
    double scale;  ///< on the covariance
    bool made;
  };
  for (const Case& c : {Case{1.0, true}, Case{1e30, false}}) {
    FitRun run = fitted;
    for (double& v : run.result.covariance) v *= c.scale;
    const Predictions predictions = fitPredictions(job, run, job.fit.predict);
    const std::vector<PlateSummary> plates = fitPlates(job, run);
    const std::string json = fitJson(data, job.fit, job.readings, run.result, plates, predictions);
    const std::string csv = fitCsv(data, job.readings, run.result, predictions);
    for (const std::string* text : {&json, &csv}) {
      for (const char* word : {"NaN", "nan", "inf"}) {
        EXPECT_EQ(text->find(word), std::string::npos) << c.scale << ": " << word;
      }
    }
    EXPECT_EQ(predictions.made(), c.made) << c.scale;
    EXPECT_EQ(predictions.samples, job.fit.samples);
    EXPECT_EQ(csv.find("prediction,") != std::string::npos, c.made) << c.scale;
    EXPECT_EQ(json.find("\"notMade\"") != std::string::npos, !c.made) << c.scale;
    if (c.made) {
      EXPECT_EQ(predictions.ran, predictions.samples);
      EXPECT_EQ(predictions.plates.size(), plates.size());
      EXPECT_NO_THROW(endIfNotPredicted(job, predictions));
      continue;
    }
    EXPECT_EQ(predictions.ran, 0u);
    EXPECT_TRUE(predictions.plates.empty());
    EXPECT_NE(predictions.failure.find("sample 1: the value drawn for time.layer.2.cv"),
              std::string::npos)
        << predictions.failure;
    try {
      endIfNotPredicted(job, predictions);
      ADD_FAILURE() << "no end when no sample ran";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitDataCondition);
      EXPECT_TRUE(end.message.starts_with(job.fit.fileName +
                                          ": the predictions could not be made: "
                                          "none of the 20 samples of the fitted values ran"))
          << end.message;
    }
  }
}

}  // namespace
}  // namespace fsa
