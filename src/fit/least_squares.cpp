#include "fit/least_squares.hpp"

#include <ceres/ceres.h>
#include <ceres/covariance.h>
#include <glog/logging.h>

#include <Eigen/SVD>
#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

#include "records/run_end.hpp"
#include "records/toml_reader.hpp"

namespace fsa {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Below this part of the largest singular value of the Jacobian, a
/// direction of the parameters is one the readings do not see.
constexpr double kLeastSingularRatio = 1e-6;

/// A component of a near-null direction above this names its parameter as
/// one the readings cannot decide.
constexpr double kNullComponent = 0.1;

/// The step of the central differences: in the logarithm (a change of the
/// value by a ten-thousandth), or relative to a load. The settlement is a
/// float of about 7 digits and the value is rounded to one, so the step
/// spans hundreds of float steps and keeps their rounding out of the
/// derivative, while its truncation error (of the order of the step squared)
/// stays far below it.
constexpr double kStep = 1e-4;

// The one way from the solver's variable to the model's value. Rounding to float here means that
// the solver, the start check and the final run all try values that a float can hold.
float valueOf(double x, bool logSpace) {
  return static_cast<float>(logSpace ? std::exp(x) : x);
}

/// The residuals of the counted readings at the parameters' values.
class Residuals {
 public:
  Residuals(FitModel& model, const ProblemData& data, std::span<const Reading> readings,
            std::span<const FitParameter> parameters, const std::vector<bool>& counted)
      : model_(model),
        data_(data),
        readings_(readings),
        parameters_(parameters),
        counted_(counted) {}

  // Has to equal the number of entries the call operator writes, since Ceres sizes the residual
  // array from it.
  std::size_t count() const {
    return static_cast<std::size_t>(std::count(counted_.begin(), counted_.end(), true));
  }

  /// False, and why in `refusal`, when the model does not run at these
  /// values.
  bool operator()(double const* const* x, double* residuals, std::string* refusal = nullptr) const {
    std::vector<float> values(parameters_.size());
    for (std::size_t j = 0; j < values.size(); ++j) {
      values[j] = valueOf(x[j][0], fittedInLogSpace(parameters_[j].variable));
      if (!std::isfinite(values[j])) {
        if (refusal != nullptr) *refusal = "the value is beyond single precision";
        return false;
      }
    }
    const std::optional<TimeSettlement> history = model_.evaluate(values, refusal, true);
    if (!history) return false;
    const std::vector<float> settlement = settlementAtReadings(data_, *history, readings_);
    std::size_t r = 0;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
      if (!counted_[i]) continue;
      residuals[r++] =
          static_cast<double>(settlement[i]) - static_cast<double>(readings_[i].settlement);
    }
    if (std::all_of(residuals, residuals + r, [](double v) { return std::isfinite(v); })) {
      return true;
    }
    if (refusal != nullptr) *refusal = "the settlement is beyond single precision";
    return false;
  }

 private:
  FitModel& model_;
  const ProblemData& data_;
  std::span<const Reading> readings_;
  std::span<const FitParameter> parameters_;
  const std::vector<bool>& counted_;
};

/// Where a parameter may go, in the fit's coordinates: its bounds, and
/// what the item itself allows (a load's start is at 0 or later).
struct Range {
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
};

/// A derivative that could not be taken: the model ran at the parameters
/// but at neither side of one of them.
struct StepFailure {
  std::size_t parameter = 0;
  float centre = 0.0f;  ///< the value the step was from
  float value = 0.0f;   ///< the value that did not run (the last one tried)
  std::string why;
};

/// The residuals with their derivatives by central differences, one
/// parameter block of size 1 per parameter. Each step stays inside the
/// parameter's range: near a bound the difference is one-sided, away from
/// it, and where the model does not run on one side (a removal that would
/// come before its load's ramp ends) it is taken on the other.
class ResidualCost : public ceres::CostFunction {
 public:
  ResidualCost(const Residuals& residuals, std::vector<bool> logSpace, std::vector<Range> ranges)
      : residuals_(residuals), logSpace_(std::move(logSpace)), ranges_(std::move(ranges)) {
    for (std::size_t j = 0; j < logSpace_.size(); ++j)
      mutable_parameter_block_sizes()->push_back(1);
    set_num_residuals(static_cast<int>(residuals_.count()));
  }

  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override {
    const std::size_t p = logSpace_.size();
    if (!residuals_(parameters, residuals)) return false;
    if (jacobians == nullptr) return true;
    const auto n = static_cast<std::size_t>(num_residuals());
    std::vector<double> x(p);
    for (std::size_t j = 0; j < p; ++j) x[j] = parameters[j][0];
    std::vector<const double*> at(p);
    for (std::size_t j = 0; j < p; ++j) at[j] = &x[j];
    std::vector<double> ahead(n);
    std::vector<double> behind(n);
    for (std::size_t j = 0; j < p; ++j) {
      if (jacobians[j] == nullptr) continue;
      const double centre = x[j];
      double h = logSpace_[j] ? kStep : kStep * std::max(std::fabs(x[j]), 1.0);
      const double roomUp = ranges_[j].upper - centre;
      const double roomDown = centre - ranges_[j].lower;
      bool tryUp = roomUp >= h;
      bool tryDown = roomDown >= h;
      if (!tryUp && !tryDown) {
        // A range narrower than the step: the whole of its wider side.
        h = std::max(roomUp, roomDown);
        if (!(h > 0.0)) {
          // Held by its bounds: the readings cannot move it.
          std::fill(jacobians[j], jacobians[j] + n, 0.0);
          continue;
        }
        tryUp = roomUp >= roomDown;
        tryDown = !tryUp;
      }
      std::string why;
      double refused = centre;
      bool up = false;
      bool down = false;
      if (tryUp) {
        x[j] = centre + h;
        up = residuals_(at.data(), ahead.data(), &why);
        if (!up) refused = x[j];
      }
      if (tryDown) {
        x[j] = centre - h;
        down = residuals_(at.data(), behind.data(), &why);
        if (!down) refused = x[j];
      }
      x[j] = centre;
      if (up && down) {
        for (std::size_t i = 0; i < n; ++i) jacobians[j][i] = (ahead[i] - behind[i]) / (2.0 * h);
      } else if (up) {
        for (std::size_t i = 0; i < n; ++i) jacobians[j][i] = (ahead[i] - residuals[i]) / h;
      } else if (down) {
        for (std::size_t i = 0; i < n; ++i) jacobians[j][i] = (residuals[i] - behind[i]) / h;
      } else {
        failure_ =
            StepFailure{j, valueOf(centre, logSpace_[j]), valueOf(refused, logSpace_[j]), why};
        return false;
      }
    }
    return true;
  }

  /// The latest derivative that could not be taken, if any.
  const std::optional<StepFailure>& failure() const { return failure_; }

 private:
  const Residuals& residuals_;
  std::vector<bool> logSpace_;
  std::vector<Range> ranges_;
  /// Ceres evaluates on one thread (num_threads = 1).
  mutable std::optional<StepFailure> failure_;
};

Range rangeOf(const FitParameter& parameter, bool logSpace) {
  const auto coordinate = [logSpace](float value) {
    return logSpace ? std::log(static_cast<double>(value)) : static_cast<double>(value);
  };
  Range range;
  if (parameter.lower) range.lower = coordinate(*parameter.lower);
  if (parameter.upper) range.upper = coordinate(*parameter.upper);
  // A load comes on at time 0 at the earliest.
  if (parameter.variable.timeField == TimeField::start) range.lower = std::max(range.lower, 0.0);
  return range;
}

/// Ceres reports through glog, which writes to the console before (and
/// without) InitGoogleLogging: a failed evaluation would print its own lines
/// beside the program's one "fsa:" line. Every end of the fit is the
/// program's to report, so only a fatal check of the solver's (a fault in
/// it) may still write.
void silenceSolverLog() {
  static const bool silenced = [] {
    FLAGS_minloglevel = google::GLOG_FATAL;
    return true;
  }();
  static_cast<void>(silenced);
}

/// The parameters along a direction of the Jacobian's near-null space.
std::vector<bool> unidentifiable(const Eigen::MatrixXd& jacobian) {
  const auto p = static_cast<std::size_t>(jacobian.cols());
  std::vector<bool> flagged(p, false);
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(jacobian, Eigen::ComputeFullV);
  const Eigen::VectorXd& sigma = svd.singularValues();
  // Eigen sorts singular values in descending order, so the first is the largest. If it is 0, no
  // reading responds to any parameter and no direction is skipped below.
  const double largest = sigma.size() > 0 ? sigma(0) : 0.0;
  for (Eigen::Index k = 0; k < static_cast<Eigen::Index>(p); ++k) {
    // A direction beyond the list of singular values is one the matrix has no rows for, and counts
    // as 0.
    const double s = k < sigma.size() ? sigma(k) : 0.0;
    if (largest > 0.0 && s >= kLeastSingularRatio * largest) continue;
    for (std::size_t j = 0; j < p; ++j) {
      if (std::fabs(svd.matrixV()(static_cast<Eigen::Index>(j), k)) > kNullComponent) {
        flagged[j] = true;
      }
    }
  }
  return flagged;
}

}  // namespace

FitResult fitReadings(FitModel& model, const ProblemData& data, std::span<const Reading> readings,
                      std::span<const FitParameter> parameters, std::span<const float> start,
                      std::optional<float> from, const std::string& fitFile) {
  const std::size_t p = parameters.size();
  FitResult result;
  result.counted.resize(readings.size());
  for (std::size_t i = 0; i < readings.size(); ++i) {
    result.counted[i] = !from || readings[i].time >= *from;
    if (result.counted[i]) ++result.readingsFitted;
  }
  const std::size_t n = result.readingsFitted;
  if (n <= p) {
    endRun(kExitRefused, "the fit needs more readings than items: " + std::to_string(n) +
                             " reading" + (n == 1 ? "" : "s") + " for " + std::to_string(p) +
                             " item" + (p == 1 ? "" : "s"));
  }

  std::vector<double> x(p);
  std::vector<bool> logSpace(p);
  std::vector<Range> ranges(p);
  for (std::size_t j = 0; j < p; ++j) {
    const FitParameter& parameter = parameters[j];
    logSpace[j] = fittedInLogSpace(parameter.variable);
    ranges[j] = rangeOf(parameter, logSpace[j]);
    double value = start[j];
    if (parameter.lower) value = std::max(value, static_cast<double>(*parameter.lower));
    if (parameter.upper) value = std::min(value, static_cast<double>(*parameter.upper));
    if (logSpace[j]) {
      if (!(value > 0.0)) {
        endRun(kExitRefused, parameter.variable.item + " starts at " +
                                 TomlReader::numberText(start[j]) +
                                 ": it is fitted as its logarithm and must start above 0");
      }
      if (parameter.lower && !(*parameter.lower > 0.0f)) {
        endRun(kExitRefused, "the lower bound of " + parameter.variable.item +
                                 " must be above 0: it is fitted as its logarithm");
      }
      x[j] = std::log(value);
    } else {
      x[j] = value;
    }
  }
  {
    std::vector<float> values(p);
    for (std::size_t j = 0; j < p; ++j) values[j] = valueOf(x[j], logSpace[j]);
    std::string why;
    if (!model.evaluate(values, &why)) {
      endRun(kExitRefused, "the start values do not run: " + why);
    }
  }

  ceres::Problem::Options problemOptions;
  ceres::Problem problem(problemOptions);
  const Residuals residuals(model, data, readings, parameters, result.counted);
  std::vector<double*> blocks;
  for (std::size_t j = 0; j < p; ++j) blocks.push_back(&x[j]);
  auto* cost = new ResidualCost(residuals, logSpace, ranges);
  problem.AddResidualBlock(cost, nullptr, blocks);
  for (std::size_t j = 0; j < p; ++j) {
    const FitParameter& parameter = parameters[j];
    if (parameter.lower) {
      problem.SetParameterLowerBound(blocks[j], 0,
                                     logSpace[j] ? std::log(static_cast<double>(*parameter.lower))
                                                 : static_cast<double>(*parameter.lower));
    }
    if (parameter.upper) {
      problem.SetParameterUpperBound(blocks[j], 0,
                                     logSpace[j] ? std::log(static_cast<double>(*parameter.upper))
                                                 : static_cast<double>(*parameter.upper));
    }
  }

  ceres::Solver::Options options;
  options.linear_solver_type = ceres::DENSE_QR;
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  options.max_num_iterations = 100;
  options.function_tolerance = 1e-14;
  options.gradient_tolerance = 1e-16;
  options.parameter_tolerance = 1e-10;
  options.num_threads = 1;
  ceres::Solver::Summary summary;
  silenceSolverLog();
  ceres::Solve(options, &problem, &summary);
  // A derivative the model does not run for ends the fit at its item.
  const auto refuse = [&]() {
    if (!cost->failure()) endRun(kExitRefused, "the fit failed: " + summary.message);
    const StepFailure& failure = *cost->failure();
    const FitParameter& parameter = parameters[failure.parameter];
    endRunIn(kExitRefused, fitFile, parameter.variable.where,
             "the model does not run at " + parameter.variable.item + " = " +
                 TomlReader::numberText(failure.value) + ", a step of the fit's derivative from " +
                 TomlReader::numberText(failure.centre) + ": " + failure.why,
             "vary");
  };
  if (summary.termination_type == ceres::FAILURE) refuse();
  result.iterations = static_cast<int>(summary.iterations.size());
  result.converged = summary.termination_type == ceres::CONVERGENCE;

  // Which values the readings cannot decide, from the Jacobian at the fit.
  ceres::CRSMatrix crs;
  if (!problem.Evaluate(ceres::Problem::EvaluateOptions(), nullptr, nullptr, nullptr, &crs)) {
    refuse();
  }
  Eigen::MatrixXd jacobian = Eigen::MatrixXd::Zero(crs.num_rows, crs.num_cols);
  for (int row = 0; row < crs.num_rows; ++row) {
    for (int k = crs.rows[static_cast<std::size_t>(row)];
         k < crs.rows[static_cast<std::size_t>(row) + 1]; ++k) {
      jacobian(row, crs.cols[static_cast<std::size_t>(k)]) =
          crs.values[static_cast<std::size_t>(k)];
    }
  }
  std::vector<bool> flagged = unidentifiable(jacobian);

  // The exact evaluation of the values as a deck and time file hold them.
  std::vector<float> values(p);
  for (std::size_t j = 0; j < p; ++j) values[j] = valueOf(x[j], logSpace[j]);
  std::string why;
  std::optional<TimeSettlement> history = model.evaluate(values, &why);
  if (!history) endRun(kExitRefused, "the fitted values do not run: " + why);
  result.history = std::move(*history);
  for (int32_t point = 1; point <= model.data().control.pointCount; ++point) {
    result.totalSettlement.push_back(model.data().totalSettlement[point]);
  }
  result.fitted = settlementAtReadings(data, result.history, readings);
  double ssr = 0.0;
  double mean = 0.0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (!result.counted[i]) continue;
    const double r =
        static_cast<double>(result.fitted[i]) - static_cast<double>(readings[i].settlement);
    ssr += r * r;
    mean += static_cast<double>(readings[i].settlement);
  }
  mean /= static_cast<double>(n);
  double sst = 0.0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (!result.counted[i]) continue;
    const double d = static_cast<double>(readings[i].settlement) - mean;
    sst += d * d;
  }
  result.rms = std::sqrt(ssr / static_cast<double>(n));
  result.rSquared = sst > 0.0 ? 1.0 - ssr / sst : kNaN;

  // The covariance of the identifiable values, the others held.
  std::size_t free = 0;
  for (std::size_t j = 0; j < p; ++j) {
    if (flagged[j]) {
      problem.SetParameterBlockConstant(blocks[j]);
    } else {
      ++free;
    }
  }
  result.covariance.assign(p * p, 0.0);
  // (J'J)^-1, whose scaling by the residual variance leaves the
  // correlations as they are, even of readings fitted exactly.
  std::vector<double> unscaled(p * p, 0.0);
  bool covarianceFound = false;
  if (free > 0) {
    ceres::Covariance::Options covarianceOptions;
    covarianceOptions.algorithm_type = ceres::DENSE_SVD;
    covarianceOptions.min_reciprocal_condition_number = kLeastSingularRatio * kLeastSingularRatio;
    covarianceOptions.null_space_rank = 0;
    ceres::Covariance covariance(covarianceOptions);
    std::vector<std::pair<const double*, const double*>> pairs;
    for (std::size_t a = 0; a < p; ++a) {
      for (std::size_t b = a; b < p; ++b) {
        if (!flagged[a] && !flagged[b]) pairs.emplace_back(blocks[a], blocks[b]);
      }
    }
    covarianceFound = covariance.Compute(pairs, &problem);
    if (covarianceFound) {
      const std::size_t dof = n - free;
      const double s2 = dof > 0 ? ssr / static_cast<double>(dof) : kNaN;
      result.residualSd = std::sqrt(s2);
      for (std::size_t a = 0; a < p; ++a) {
        for (std::size_t b = a; b < p; ++b) {
          if (flagged[a] || flagged[b]) continue;
          double c = 0.0;
          covariance.GetCovarianceBlock(blocks[a], blocks[b], &c);
          unscaled[a * p + b] = unscaled[b * p + a] = c;
          result.covariance[a * p + b] = result.covariance[b * p + a] = c * s2;
        }
      }
    }
  }
  if (!covarianceFound) flagged.assign(p, true);

  const std::size_t dof = n - std::min(free, n);
  const double t =
      dof > 0 ? boost::math::quantile(boost::math::complement(
                    boost::math::students_t_distribution<double>(static_cast<double>(dof)), 0.025))
              : kNaN;
  result.correlation.assign(p * p, kNaN);
  for (std::size_t j = 0; j < p; ++j) {
    FittedValue fitted;
    fitted.item = parameters[j].variable.item;
    fitted.start = start[j];
    fitted.value = values[j];
    fitted.logSpace = logSpace[j];
    fitted.identifiable = !flagged[j];
    const FitParameter& parameter = parameters[j];
    fitted.atBound = (parameter.lower && values[j] <= *parameter.lower) ||
                     (parameter.upper && values[j] >= *parameter.upper);
    if (flagged[j]) {
      fitted.standardError = fitted.lower95 = fitted.upper95 = kNaN;
    } else {
      const double se = std::sqrt(result.covariance[j * p + j]);
      if (logSpace[j]) {
        fitted.standardError = static_cast<double>(values[j]) * se;
        fitted.lower95 = std::exp(x[j] - t * se);
        fitted.upper95 = std::exp(x[j] + t * se);
      } else {
        fitted.standardError = se;
        fitted.lower95 = x[j] - t * se;
        fitted.upper95 = x[j] + t * se;
      }
      for (std::size_t k = 0; k < p; ++k) {
        if (flagged[k]) continue;
        const double denominator = std::sqrt(unscaled[j * p + j] * unscaled[k * p + k]);
        result.correlation[j * p + k] = j == k              ? 1.0
                                        : denominator > 0.0 ? unscaled[j * p + k] / denominator
                                                            : kNaN;
      }
    }
    result.values.push_back(fitted);
  }
  if (!covarianceFound) result.covariance.assign(p * p, 0.0);
  return result;
}

}  // namespace fsa
