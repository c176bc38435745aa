/// \brief Predictions with their uncertainty: samples of the fitted values
/// from their fitted distribution, each run through the time code.
///
/// The fitted values are taken as Gaussian in the fit's own coordinates
/// (the logarithm of a value fitted in log space), with the covariance of
/// the fit; a value the readings cannot decide stays at its fitted value.
/// Sample k's standard normal deviates are the normal quantiles of the
/// studies' counter-based uniform numbers (seed, parameter, k), so that the
/// predictions are the same whatever the threads and their order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/fit_input.hpp"
#include "fit/least_squares.hpp"
#include "model/problem_data.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// The 5th, 50th and 95th percentiles of one quantity over the samples that
/// ran (linear between order statistics); NaN where no sample gave it.
struct Percentiles {
  double p5 = 0.0;
  double p50 = 0.0;
  double p95 = 0.0;
};

struct PlatePrediction {
  std::int32_t position = 0;
  std::int32_t point = 0;
  std::vector<Percentiles> atTimes;  ///< at each prediction time
  std::vector<float> unfitted;       ///< at each prediction time, with the start values
  std::vector<float> fitted;         ///< at each prediction time, with the fitted values
  Percentiles finalPrimary;          ///< of the permanent loads
  Percentiles degreeNow;             ///< primary now over the final it heads for now
  Percentiles toCome;                ///< that final less the primary settlement now
  /// When the settlement under every load reaches the permanent final (with
  /// a surcharge that counts at the point); NaN where none.
  Percentiles removalReady;
};

struct Predictions {
  std::vector<float> times;  ///< the prediction times
  std::uint64_t samples = 0;
  std::uint64_t ran = 0;  ///< samples the time code ran (a sample it refuses is left out)
  std::vector<PlatePrediction> plates;  ///< the points with readings, in deck order; none when
                                        ///< no sample ran
  /// Why there are no predictions when no sample ran (the first sample's
  /// refusal); empty when they were made.
  std::string failure;

  bool made() const { return failure.empty(); }
};

/// `times`: the prediction times (above 0, increasing; may be empty). When
/// the time code refuses every sample (fitted values so uncertain that
/// their samples reach values no deck or time file can hold), the plates
/// are left out and `failure` says why.
Predictions predictSettlement(const ProblemData& base, const TimeInput& time,
                              std::span<const FitParameter> parameters,
                              std::span<const Reading> readings, const FitResult& result,
                              std::span<const float> start, std::span<const float> times,
                              std::uint64_t samples, std::uint64_t seed);

}  // namespace fsa
