#include "fit/asaoka.hpp"

#include <cmath>
#include <numbers>

namespace fsa {

namespace {

/// The settlement at time t by linear interpolation between readings.
double interpolated(std::span<const double> times, std::span<const double> settlements, double t) {
  // Needs two readings. The search stops at the last pair, so the caller keeps t within the
  // readings; equal times take the later settlement instead of dividing by zero.
  std::size_t k = 1;
  while (k + 1 < times.size() && times[k] < t) ++k;
  const double t0 = times[k - 1];
  const double t1 = times[k];
  const double w = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
  return settlements[k - 1] + w * (settlements[k] - settlements[k - 1]);
}

}  // namespace

AsaokaResult asaoka(std::span<const double> times, std::span<const double> settlements,
                    std::optional<double> interval, std::optional<double> drainagePath) {
  AsaokaResult result;
  result.fewIntervals = true;
  if (times.size() < 2) return result;
  const double span = times.back() - times.front();
  result.interval = interval ? *interval : span / static_cast<double>(times.size() - 1);
  if (!(result.interval > 0.0) || result.interval > span) return result;
  // The series' size comes from the input: bounded before it is made (the
  // mean interval gives one fewer than the readings).
  if (interval && !(span / result.interval <= kMostAsaokaIntervals)) return result;
  // A whole number of intervals inside the readings (a hair of rounding
  // past the last one still counts it).
  const auto intervals =
      static_cast<std::size_t>(std::floor(span / result.interval * (1.0 + 1e-12)));
  for (std::size_t i = 0; i <= intervals; ++i) {
    const double t =
        std::min(times.front() + static_cast<double>(i) * result.interval, times.back());
    result.series.push_back(interpolated(times, settlements, t));
  }
  result.fewIntervals = intervals < 4;
  // Least squares of S_i on S_{i-1}.
  const std::size_t m = intervals;
  double meanX = 0.0;
  double meanY = 0.0;
  for (std::size_t i = 1; i <= m; ++i) {
    meanX += result.series[i - 1];
    meanY += result.series[i];
  }
  meanX /= static_cast<double>(m);
  meanY /= static_cast<double>(m);
  double sxx = 0.0;
  double sxy = 0.0;
  for (std::size_t i = 1; i <= m; ++i) {
    const double dx = result.series[i - 1] - meanX;
    sxx += dx * dx;
    sxy += dx * (result.series[i] - meanY);
  }
  if (!(sxx > 0.0)) return result;
  result.beta1 = sxy / sxx;
  result.beta0 = meanY - result.beta1 * meanX;
  result.noLimit = !(result.beta1 < 1.0);
  if (!result.noLimit) {
    result.ultimate = result.beta0 / (1.0 - result.beta1);
    if (*result.ultimate != 0.0) result.degreeNow = settlements.back() / *result.ultimate;
    if (drainagePath && result.beta1 > 0.0) {
      result.impliedCv = -4.0 * *drainagePath * *drainagePath * std::log(result.beta1) /
                         (std::numbers::pi * std::numbers::pi * result.interval);
    }
  }
  return result;
}

}  // namespace fsa
