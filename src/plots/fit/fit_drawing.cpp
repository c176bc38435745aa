/*
 * Turns a plate's readings, summary and predictions into the series, axis ranges and texts that
 * the two fit pictures draw. The functions share no state, but their order matters: the
 * predictions given to fitPlateDrawing are to be made at the times from fitCurveTimes, and within
 * it settlementRange runs once the series are filled. asaokaDrawing works apart, from the plate's
 * Asaoka result alone. Values that are not finite stay in the series and are only passed over when
 * a settlement range is taken.
 */
#include "plots/fit/fit_drawing.hpp"

#include <algorithm>
#include <cmath>

namespace fsa {

// Starts both ends at 0, so the range includes zero settlement even with no data. Settlements up
// to 10 give 0 to 10.5; with a heave of -2 as well the margin is 0.6 and the range -2.6 to 10.6.
AxisRange settlementRange(const FitPlateDrawing& drawing) {
  double low = 0.0;
  double high = 0.0;
  for (const std::vector<double>* series : {&drawing.readings, &drawing.fitted, &drawing.unfitted,
                                            &drawing.bandLow, &drawing.bandHigh}) {
    for (const double v : *series) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  // Asaoka's final may stretch the axis to twice the data at most, so that a far-off value does
  // not flatten the curves: with data up to 10, a final of 15 gives 15 and one of 50 gives 20.
  if (drawing.asaokaUltimate && std::isfinite(*drawing.asaokaUltimate)) {
    high = std::max(high, std::min(*drawing.asaokaUltimate, 2.0 * high));
  }
  // Nothing but zeros or no finite value at all would leave an axis of no length.
  if (!(high > low)) high = low + 1.0;
  const double margin = 0.05 * (high - low);
  return {low < 0.0 ? low - margin : 0.0, high + margin};
}

}  // namespace fsa

#include <cstdio>

#include "exports/export_units.hpp"

namespace fsa {

namespace {

// Four significant digits: 12.3456 becomes "12.35".
std::string number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

// Takes the last reading of all points, so the times suit every plate. Last reading 100 and
// removal 120 end at 150, as 144 is less; removal 200 ends at 240.
std::vector<float> fitCurveTimes(std::span<const Reading> readings, std::optional<float> removal) {
  double last = 0.0;
  for (const Reading& reading : readings) last = std::max(last, static_cast<double>(reading.time));
  double end = 1.5 * last;
  if (removal && *removal * 1.2 > end) end = *removal * 1.2;
  constexpr int kCount = 60;
  std::vector<float> times;
  for (int k = 1; k <= kCount; ++k) times.push_back(static_cast<float>(end * k / kCount));
  // With no readings and no removal the end is 0 and the sixty equal times shrink to one. The
  // result is never empty, which fitPlateDrawing needs for back().
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

FitPlateDrawing fitPlateDrawing(const ProblemData& data, std::span<const Reading> readings,
                                const PlateSummary& plate, const Predictions& curve,
                                std::optional<float> removal) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  FitPlateDrawing drawing;
  drawing.point = plate.point;
  drawing.title =
      "Point " + std::to_string(plate.point) + ": its readings and the fitted settlement";
  drawing.timeTitle = std::string("Time (") + units.time + ")";
  drawing.settlementTitle = std::string("Settlement (") + units.settlement + ")";
  for (const Reading& reading : readings) {
    if (reading.point != plate.point) continue;
    drawing.readingTimes.push_back(reading.time);
    drawing.readings.push_back(reading.settlement);
  }
  for (const PlatePrediction& prediction : curve.plates) {
    if (prediction.point != plate.point) continue;
    drawing.curveTimes.assign(curve.times.begin(), curve.times.end());
    drawing.fitted.assign(prediction.fitted.begin(), prediction.fitted.end());
    drawing.unfitted.assign(prediction.unfitted.begin(), prediction.unfitted.end());
    // Without runs the band stays empty, the sign for drawFitPicture to leave it out. Otherwise
    // atTimes must have an entry for each curve time, since the drawing indexes both together.
    if (curve.ran > 0) {
      for (const Percentiles& at : prediction.atTimes) {
        drawing.bandLow.push_back(at.p5);
        drawing.bandHigh.push_back(at.p95);
      }
    }
  }
  drawing.asaokaUltimate = plate.asaoka.ultimate;
  drawing.removal = removal ? std::optional<double>(*removal) : std::nullopt;
  // Without curves (no prediction could be made) the frame still spans the
  // readings and the removal, as it would with them.
  drawing.timeAxis = {0.0, drawing.curveTimes.empty()
                               ? static_cast<double>(fitCurveTimes(readings, removal).back())
                               : drawing.curveTimes.back()};
  // Reads the series and asaokaUltimate, so it has to come after they are set.
  drawing.settlementAxis = settlementRange(drawing);
  drawing.key.push_back("last reading " + number(plate.lastReading) + " " + units.settlement);
  drawing.key.push_back("primary final " + number(plate.finalNow) + " " + units.settlement);
  if (plate.asaoka.ultimate) {
    drawing.key.push_back("Asaoka's final " + number(*plate.asaoka.ultimate) + " " +
                          units.settlement);
  }
  if (std::isfinite(plate.degreeNow)) {
    drawing.key.push_back("consolidated " + number(100.0 * plate.degreeNow) + " %");
  }
  return drawing;
}

AsaokaDrawing asaokaDrawing(const ProblemData& data, const PlateSummary& plate) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  const AsaokaResult& a = plate.asaoka;
  AsaokaDrawing drawing;
  drawing.point = plate.point;
  drawing.title = "Point " + std::to_string(plate.point) + ": Asaoka's construction";
  drawing.axisTitle = std::string("S(i-1) (") + units.settlement + ")";
  drawing.otherTitle = std::string("S(i) (") + units.settlement + ")";
  double high = 0.0;
  // Each value is paired with the one before it: 1, 3, 4 gives the points (1, 3) and (3, 4). A
  // series of fewer than two values gives none.
  for (std::size_t i = 1; i < a.series.size(); ++i) {
    drawing.previous.push_back(a.series[i - 1]);
    drawing.next.push_back(a.series[i]);
    high = std::max(high, a.series[i]);
  }
  drawing.beta0 = a.beta0;
  drawing.beta1 = a.beta1;
  drawing.ultimate = a.ultimate;
  // Unlike in settlementRange, a final of twice the highest value or more is ignored rather than
  // capped: with 10 as the highest, 14 extends the axis and 25 does not.
  if (a.ultimate && *a.ultimate > high && *a.ultimate < 2.0 * high) high = *a.ultimate;
  double low = high;
  for (const double s : drawing.previous) low = std::min(low, s);
  // The floor keeps the axis from having zero length when the values are all equal or there are no
  // pairs.
  const double margin = 0.08 * std::max(high - low, 1e-9);
  drawing.axis = {low - margin, high + margin};
  drawing.notes.push_back("S(i) = " + number(a.beta0) + " + " + number(a.beta1) +
                          " S(i-1), every " + number(a.interval) + " " + units.time + ", " +
                          std::to_string(drawing.previous.size()) + " intervals");
  // noLimit takes precedence over a final value; with neither, the equation is the only note.
  if (a.noLimit) {
    drawing.notes.push_back("beta1 >= 1: the readings head for no final settlement yet");
  } else if (a.ultimate) {
    drawing.notes.push_back("final " + number(*a.ultimate) + " " + units.settlement +
                            " where the line meets the 45-degree line" +
                            (a.fewIntervals ? "; fewer than 4 intervals: do not trust it" : ""));
  }
  return drawing;
}

}  // namespace fsa
