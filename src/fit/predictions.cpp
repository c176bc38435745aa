/*
 * Turns a fit into settlement predictions with an uncertainty band. Random sets of parameter
 * values are drawn around the fitted ones, run through FitModel in parallel, and reduced to
 * percentiles for the plates that have readings. Two more runs, with the start values and with the
 * fitted values, follow on the calling thread. All runs share one merged list of times, so one
 * index lookup serves every history. A run's results lie in one flat vector with a fixed number of
 * values per plate, and the closing loop reads them back by the same arithmetic.
 */
#include "fit/predictions.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/fork_join.hpp"
#include "fit/fit_model.hpp"
#include "studies/sampling.hpp"

namespace fsa {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// What one sample gives each plate.
struct SampleOutcome {
  // Stays false when the model refuses the sample; values is then empty and must not be indexed.
  bool ran = false;
  std::vector<double> values;  ///< plate by plate: the quantities below, kQuantities each
  std::string refusal;  ///< why the sample did not run (its deck or its time file), when it did not
};

// Takes its own copy because it filters and sorts. Values that are not finite are dropped first:
// they mean "no such result in this sample", and a NaN would also break the ordering that
// std::sort needs.
Percentiles percentilesOf(std::vector<double> values) {
  values.erase(
      std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
      values.end());
  if (values.empty()) return {kNaN, kNaN, kNaN};
  std::sort(values.begin(), values.end());
  auto at = [&values](double q) {
    // The rank h usually falls between two sorted values. For 1, 2, 3, 4, 5 and q = 0.05, h = 0.2,
    // so the result is 1 + 0.2 * (2 - 1) = 1.2.
    const double h = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(h));
    // The clamp keeps the upper neighbour inside the vector; with a single value both neighbours
    // are that value.
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (h - static_cast<double>(low)) * (values[high] - values[low]);
  };
  return {at(0.05), at(0.5), at(0.95)};
}

}  // namespace

Predictions predictSettlement(const ProblemData& base, const TimeInput& time,
                              std::span<const FitParameter> parameters,
                              std::span<const Reading> readings, const FitResult& result,
                              std::span<const float> start, std::span<const float> times,
                              std::uint64_t samples, std::uint64_t seed) {
  Predictions predictions;
  predictions.times.assign(times.begin(), times.end());
  predictions.samples = samples;
  const std::size_t p = parameters.size();

  // The plates, and the times each sample is run at: the prediction times
  // and each plate's last reading.
  std::vector<int32_t> positions;
  std::vector<float> lastTimes;
  for (int32_t position = 1; position <= base.control.pointCount; ++position) {
    std::optional<float> last;
    for (const Reading& reading : readings) {
      // The reading listed last for the point wins, whatever its time, so a plate's readings have
      // to be listed in time order.
      if (reading.point == base.points[position].pointNo) last = reading.time;
    }
    if (!last) continue;
    positions.push_back(position);
    lastTimes.push_back(*last);
  }
  std::vector<float> runTimes(times.begin(), times.end());
  runTimes.insert(runTimes.end(), lastTimes.begin(), lastTimes.end());
  std::sort(runTimes.begin(), runTimes.end());
  runTimes.erase(std::unique(runTimes.begin(), runTimes.end()), runTimes.end());
  // Finds the index of a time that is in runTimes. It is called just with prediction times and
  // last reading times, both merged above, so the search lands on an exact match.
  auto indexOf = [&runTimes](float t) {
    return static_cast<std::size_t>(std::lower_bound(runTimes.begin(), runTimes.end(), t) -
                                    runTimes.begin());
  };

  // x = x_fit + A z with A A' the covariance (its eigenvectors scaled by the
  // roots of its eigenvalues: the covariance may be singular).
  Eigen::MatrixXd covariance(static_cast<Eigen::Index>(p), static_cast<Eigen::Index>(p));
  for (std::size_t a = 0; a < p; ++a) {
    for (std::size_t b = 0; b < p; ++b) {
      covariance(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) =
          result.covariance[a * p + b];
    }
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(covariance);
  Eigen::MatrixXd spread = eigen.eigenvectors();
  for (Eigen::Index k = 0; k < static_cast<Eigen::Index>(p); ++k) {
    // Rounding can leave a zero eigenvalue slightly negative; clamping it to 0 keeps the root from
    // being NaN and gives that direction no spread.
    spread.col(k) *= std::sqrt(std::max(eigen.eigenvalues()(k), 0.0));
  }
  std::vector<double> centre(p);
  for (std::size_t j = 0; j < p; ++j) {
    const double value = result.values[j].value;
    centre[j] = result.values[j].logSpace ? std::log(value) : value;
  }

  constexpr std::size_t kQuantities = 4;  // final, degree now, to come, removal; then the times
  const std::size_t perPlate = kQuantities + times.size();
  // Runs one set of values and lays the results out plate by plate, in the order of positions.
  // Gives nullopt when the model refuses the values, with the reason in refusal if the caller
  // passed a string.
  auto run = [&](FitModel& model, std::span<const float> values,
                 std::string* refusal = nullptr) -> std::optional<std::vector<double>> {
    const std::optional<TimeSettlement> history = model.evaluate(values, refusal, true);
    if (!history) return std::nullopt;
    std::vector<double> out;
    out.reserve(positions.size() * perPlate);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const int32_t position = positions[i];
      const PointHistory& point = history->points[static_cast<std::size_t>(position - 1)];
      // While the surcharge is still on at the last reading, the plate is heading for its
      // settlement under every load; after removal, or without one, it heads for the permanent
      // final.
      const bool surchargeOn = history->removal && lastTimes[i] < *history->removal;
      const double finalNow =
          surchargeOn ? model.data().totalSettlement[position] : point.finalPrimary;
      const double primaryNow = point.primary[indexOf(lastTimes[i])];
      out.push_back(point.finalPrimary);
      out.push_back(finalNow != 0.0 ? primaryNow / finalNow : kNaN);
      out.push_back(finalNow - primaryNow);
      // NaN marks a sample without a removal time; percentilesOf leaves it out.
      out.push_back(point.surchargeCounts && point.removalReady ? *point.removalReady : kNaN);
      for (const float t : times) out.push_back(point.settlement[indexOf(t)]);
    }
    return out;
  };

  // Sized before the parallel loop, so that each sample writes to its own element and no lock is
  // needed.
  std::vector<SampleOutcome> outcomes(samples);
  // A thread's model is built when that thread first calls local(), then reused for its later
  // samples.
  tbb::enumerable_thread_specific<std::unique_ptr<FitModel>> models(
      [&] { return std::make_unique<FitModel>(base, time, parameters, runTimes); });
  const boost::math::normal_distribution<double> normal;
  forkJoinFor(
      tbb::blocked_range<std::uint64_t>(1, samples + 1, 4),
      [&](const tbb::blocked_range<std::uint64_t>& range) {
        FitModel& model = *models.local();
        Eigen::VectorXd z(static_cast<Eigen::Index>(p));
        std::vector<float> values(p);
        for (std::uint64_t k = range.begin(); k < range.end(); ++k) {
          for (std::size_t j = 0; j < p; ++j) {
            z(static_cast<Eigen::Index>(j)) =
                boost::math::quantile(normal, unitUniform(seed, j, k));
          }
          // One draw of z moves all the parameters together, which is how their correlation gets
          // into the sample.
          const Eigen::VectorXd shift = spread * z;
          for (std::size_t j = 0; j < p; ++j) {
            const double x = centre[j] + shift(static_cast<Eigen::Index>(j));
            values[j] = static_cast<float>(result.values[j].logSpace ? std::exp(x) : x);
          }
          SampleOutcome& outcome = outcomes[k - 1];
          if (std::optional<std::vector<double>> out = run(model, values, &outcome.refusal)) {
            outcome.ran = true;
            outcome.values = std::move(*out);
          }
        }
      });

  FitModel model(base, time, parameters, runTimes);
  std::vector<float> fittedValues;
  for (const FittedValue& value : result.values) fittedValues.push_back(value.value);
  const std::optional<std::vector<double>> unfitted = run(model, start);
  const std::optional<std::vector<double>> fitted = run(model, fittedValues);
  for (const SampleOutcome& outcome : outcomes) predictions.ran += outcome.ran ? 1 : 0;
  // With samples at 0 this is skipped: front() would have no element, and the plates are made with
  // NaN percentiles.
  if (predictions.ran == 0 && samples > 0) {
    // Percentiles of nothing: no plate gets any.
    predictions.failure =
        "none of the " + std::to_string(samples) +
        " samples of the fitted values ran (sample 1: " + outcomes.front().refusal + ")";
    return predictions;
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    PlatePrediction plate;
    plate.position = positions[i];
    plate.point = base.points[positions[i]].pointNo;
    // Gathers one quantity over the samples that ran. With two prediction times perPlate is 6, so
    // the first time of the second plate (i = 1, q = 4) is at index 10.
    auto quantity = [&](std::size_t q) {
      std::vector<double> values;
      for (const SampleOutcome& outcome : outcomes) {
        if (outcome.ran) values.push_back(outcome.values[i * perPlate + q]);
      }
      return percentilesOf(std::move(values));
    };
    plate.finalPrimary = quantity(0);
    plate.degreeNow = quantity(1);
    plate.toCome = quantity(2);
    plate.removalReady = quantity(3);
    for (std::size_t t = 0; t < times.size(); ++t) {
      plate.atTimes.push_back(quantity(kQuantities + t));
      plate.unfitted.push_back(
          unfitted ? static_cast<float>((*unfitted)[i * perPlate + kQuantities + t]) : NAN);
      plate.fitted.push_back(fitted ? static_cast<float>((*fitted)[i * perPlate + kQuantities + t])
                                    : NAN);
    }
    predictions.plates.push_back(std::move(plate));
  }
  return predictions;
}

}  // namespace fsa
