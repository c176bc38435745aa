/// \brief Fitting the varied items to the readings by least squares, with
/// each fitted value's standard error, its 95 % interval and which values
/// the readings cannot tell apart.
///
/// The residuals are the model's settlement less the reading, at every
/// reading at or after `from`. A value above 0 by its nature is fitted as
/// its logarithm, so that it stays positive and its interval is a ratio; a
/// load is fitted as it is. Ceres Solver's Levenberg-Marquardt minimises
/// with central-difference derivatives (each evaluation is a run of the time
/// code); its Covariance (dense SVD) gives the parameters' covariance.
///
/// A value whose column of the Jacobian is (near) zero, or that moves with
/// others along a direction the residuals do not see (a singular value
/// below a millionth of the largest), is not identifiable: it keeps its
/// start, and gets no standard error and no interval. The covariance is of
/// the others, with it held.
///
/// What is reported is exact: the fitted values are rounded to the floats
/// a deck and time file hold, and the fitted settlement, the residuals, the
/// RMS and R² are a final evaluation of those through the time code.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fit/fit_input.hpp"
#include "fit/fit_model.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

struct FittedValue {
  std::string item;
  float start = 0.0f;
  float value = 0.0f;
  bool logSpace = false;
  bool identifiable = true;
  bool atBound = false;  ///< the fit stopped on a bound: the interval is that of an unbounded fit
  /// Of the value (by the delta method, value x se of its logarithm, where
  /// fitted in log space); NaN when not identifiable.
  double standardError = 0.0;
  double lower95 = 0.0;  ///< exp(ln value -/+ t se) in log space; NaN when not identifiable
  double upper95 = 0.0;
};

struct FitResult {
  std::vector<FittedValue> values;
  /// Correlation of the fitted values (of their logarithms in log space),
  /// row by row; NaN in the rows and columns of values not identifiable.
  std::vector<double> correlation;
  /// Covariance in the fit's own coordinates (logarithms where fitted so),
  /// row by row; 0 in the rows and columns of values not identifiable.
  std::vector<double> covariance;
  std::vector<float> fitted;  ///< at each reading, exact
  std::vector<bool> counted;  ///< the reading is at or after `from`
  std::size_t readingsFitted = 0;
  double rms = 0.0;         ///< of the counted readings' residuals
  double rSquared = 0.0;    ///< 1 - SSR / SST over the counted readings
  double residualSd = 0.0;  ///< sqrt(SSR / (n - p))
  int iterations = 0;
  bool converged = false;
  TimeSettlement history;  ///< the exact evaluation, at the readings' times
  /// Each point's total settlement under every load at the fitted values
  /// (what the run's report gives), points[p] at [p - 1].
  std::vector<float> totalSettlement;
};

/// Fits; ends with RunEnd (status 2) when there are no more counted
/// readings than parameters, when a lower bound of a value fitted in log
/// space is not above 0, or when the start values do not evaluate; and,
/// placed at the item in `fitFile` ("FIT:LINE:COL: ... (vary)"), when the
/// model runs at the fit's values but not a derivative's step away on
/// either side of one of them.
///
/// Each derivative's step stays inside its parameter's bounds and what the
/// item allows (a start at 0 or later): at a bound the difference is
/// one-sided, and a range narrower than the step is spanned whole.
FitResult fitReadings(FitModel& model, const ProblemData& data, std::span<const Reading> readings,
                      std::span<const FitParameter> parameters, std::span<const float> start,
                      std::optional<float> from, const std::string& fitFile);

}  // namespace fsa
