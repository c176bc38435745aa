/// \brief Everything the pictures of a fit show, worked out before anything
/// is drawn: per plate, its readings against time with the fitted curve, its
/// 5-95 % band and the unfitted prediction, and Asaoka's construction.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

/// One plate's settlement against time.
struct FitPlateDrawing {
  int point = 0;
  std::string title;            ///< "Point 3: fitted to its readings"
  std::string timeTitle;        ///< "Time (days)"
  std::string settlementTitle;  ///< "Settlement (in)"
  std::vector<double> readingTimes;
  std::vector<double> readings;
  std::vector<double> curveTimes;  ///< of the curves and the band
  std::vector<double> fitted;
  std::vector<double> unfitted;
  std::vector<double> bandLow;   ///< P5 at curveTimes (empty: no band)
  std::vector<double> bandHigh;  ///< P95
  std::optional<double> asaokaUltimate;
  std::optional<double> removal;  ///< when the surcharge comes off
  AxisRange timeAxis;
  AxisRange settlementAxis;  ///< drawn downwards: low at the top
  std::vector<std::string> key;
};

/// One plate's Asaoka construction: S_i against S_{i-1}.
struct AsaokaDrawing {
  int point = 0;
  std::string title;
  std::string axisTitle;  ///< "S(i-1) (in)"; the other axis "S(i) (in)"
  std::string otherTitle;
  std::vector<double> previous;  ///< S_{i-1}
  std::vector<double> next;      ///< S_i
  double beta0 = 0.0;
  double beta1 = 0.0;
  std::optional<double> ultimate;
  AxisRange axis;  ///< both axes
  std::vector<std::string> notes;
};

/// The band and curves are clipped to the axes; the settlement axis holds
/// every reading, the curves and the band, from 0 (or the largest heave).
AxisRange settlementRange(const FitPlateDrawing& drawing);

}  // namespace fsa

#include "fit/asaoka.hpp"
#include "fit/fit_outputs.hpp"
#include "fit/predictions.hpp"
#include "model/problem_data.hpp"

namespace fsa {

/// The times a plate's curves are drawn at: 60 from a sixtieth of the end
/// to the end, the end half as long again as the last reading (or past the
/// surcharge's removal, where that comes later).
std::vector<float> fitCurveTimes(std::span<const Reading> readings, std::optional<float> removal);

/// One plate's drawing: its readings, and at `curve.times` the fitted and
/// unfitted settlement and the band (predictions made at those times).
FitPlateDrawing fitPlateDrawing(const ProblemData& data, std::span<const Reading> readings,
                                const PlateSummary& plate, const Predictions& curve,
                                std::optional<float> removal);

AsaokaDrawing asaokaDrawing(const ProblemData& data, const PlateSummary& plate);

}  // namespace fsa
