#include "plots/time/time_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

/// Most labelled ticks on the time axis.
constexpr int kMostTimeTicks = 10;

std::string pointsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " point" : " points");
}

/// A settlement in the key, as an engineer quotes it.
std::string settlementKey(double value, const UnitNames& units) {
  return std::isfinite(value) ? quotedSettlement(value, units) : settlementText(value);
}

/// The curve's value at `time`, straight between the times around it on
/// the logarithmic axis, as the curve is drawn there.
double valueOnCurve(const std::vector<double>& times, const std::vector<double>& values,
                    double time) {
  if (times.empty()) return 0.0;
  if (time <= times.front()) return values.front();
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (time > times[i]) continue;
    const double span = std::log10(times[i]) - std::log10(times[i - 1]);
    const double f = span > 0.0 ? (std::log10(time) - std::log10(times[i - 1])) / span : 1.0;
    return values[i - 1] + f * (values[i] - values[i - 1]);
  }
  return values.back();
}

/// The frame's settlement range: from zero, or the largest heave, to the
/// largest settlement, a little beyond on the sides away from zero so that
/// no curve runs along the frame.
AxisRange settlementRange(const std::vector<TimeCurve>& curves) {
  double low = 0.0;
  double high = 0.0;
  for (const TimeCurve& curve : curves) {
    for (double v : curve.settlement) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  const double span = high - low;
  if (!(span > 0.0)) return {0.0, 1.0};
  if (low < 0.0) low -= 0.05 * span;
  if (high > 0.0) high += 0.05 * span;
  return {low, high};
}

/// Where a time lies against the axis, for a note on a mark that is off it.
std::string beyondAxis(double time, const AxisRange& axis) {
  return time < axis.low ? "before the first time shown" : "after the last time shown";
}

bool onAxis(double time, const AxisRange& axis) {
  // The ends are times given in single precision: a mark at one of them is
  // on the axis.
  const double slack = 1e-6;
  return time >= axis.low * (1.0 - slack) && time <= axis.high * (1.0 + slack);
}

/// A time as the labels write it: four significant digits, as the run's
/// console line of the largest t90 gives it, and no exponent
/// from 0.0001 to below a million ("0.0125", "412", "36500").
std::string timeText(double time) {
  if (time == 0.0) return "0";
  if (!std::isfinite(time)) return "n/a";
  char text[48];
  const double size = std::fabs(time);
  if (size < 1e-4 || size >= 1e6) {
    std::snprintf(text, sizeof text, "%.4g", time);
    return text;
  }
  const int exponent = static_cast<int>(std::floor(std::log10(size)));
  const int decimals = std::max(0, 3 - exponent);
  double shown = time;
  if (exponent > 3) {
    const double unit = std::pow(10.0, exponent - 3);
    shown = std::round(time / unit) * unit;
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, shown);
  std::string result = text;
  if (result.find('.') != std::string::npos) {
    result.erase(result.find_last_not_of('0') + 1);
    if (result.back() == '.') result.pop_back();
  }
  return result;
}

}  // namespace

void logTimeTicks(double low, double high, std::vector<double>& values,
                  std::vector<std::string>& labels) {
  values.clear();
  labels.clear();
  if (!(low > 0.0) || !(high > low) || !std::isfinite(high)) return;
  const double lo = std::log10(low);
  const double hi = std::log10(high);
  // The ends are times held in single precision: a decade given as 0.1
  // must still count as one.
  constexpr double kSlack = 1e-6;
  auto inside = [&](double v) { return v >= low * (1.0 - kSlack) && v <= high * (1.0 + kSlack); };
  if (hi - lo >= 3.0) {
    const auto first = static_cast<int>(std::ceil(lo - kSlack));
    const auto last = static_cast<int>(std::floor(hi + kSlack));
    int every = 1;
    while ((last - first) / every + 1 > kMostTimeTicks) ++every;
    for (int k = first; k <= last; ++k) {
      if (((k % every) + every) % every == 0) values.push_back(std::pow(10.0, k));
    }
  } else if (hi - lo >= 1.0) {
    for (auto k = static_cast<int>(std::floor(lo)); k <= static_cast<int>(std::ceil(hi)); ++k) {
      for (double m : {1.0, 2.0, 5.0}) {
        const double v = m * std::pow(10.0, k);
        if (inside(v)) values.push_back(v);
      }
    }
  } else {
    // Less than a decade: the axis is nearly linear, and even steps read.
    const double e = std::floor(std::log10(high - low));
    for (double power : {std::pow(10.0, e - 1.0), std::pow(10.0, e)}) {
      for (double m : {1.0, 2.0, 5.0}) {
        const double step = m * power;
        std::vector<double> steps;
        for (double k = std::ceil(low / step - kSlack); k * step <= high * (1.0 + kSlack);
             k += 1.0) {
          steps.push_back(k * step);
        }
        if (steps.size() <= static_cast<std::size_t>(kMostTimeTicks) / 2 + 1) {
          values = std::move(steps);
          break;
        }
      }
      if (!values.empty()) break;
    }
  }
  for (double v : values) labels.push_back(timeText(v));
}

bool showsSecondaryCompression(const ProblemData& data, const TimeSettlement& history) {
  // The computation keeps the secondary compression apart.
  bool kept = false;
  for (const PointHistory& point : history.points) {
    kept = kept || !point.secondary.empty();
    for (float value : point.secondary) {
      if (value > 0.0f) return true;
    }
  }
  if (kept) return false;
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    const auto position = static_cast<int32_t>(p) + 1;
    if (position > data.control.pointCount) break;
    const double primary = data.totalSettlement[position];
    if (!std::isfinite(primary)) continue;
    // Past rounding: the total is single precision, and so is each value.
    const double tolerance = 1e-4 * std::fabs(primary) + 1e-5;
    for (float value : history.points[p].settlement) {
      if (std::isfinite(value) && value > primary + tolerance) return true;
    }
  }
  return false;
}

namespace {

/// When the last load is on, a surcharge included: the end of the last
/// ramp, or the construction time of a history without stages.
double constructionEnd(const TimeSettlement& history) {
  if (history.stages.empty()) return history.constructionTime;
  double end = 0.0;
  for (const LoadStage& stage : history.stages) {
    end = std::max(end, static_cast<double>(stage.start) + static_cast<double>(stage.duration));
  }
  return end;
}

/// How the loads came on, for the subtitle.
std::string loadingText(const TimeSettlement& history, const UnitNames& units) {
  const bool oneRamp = history.stages.size() <= 1 && !history.removal &&
                       (history.stages.empty() || history.stages.front().start == 0.0f);
  if (oneRamp) {
    const double ramp =
        history.stages.empty() ? history.constructionTime : history.stages.front().duration;
    return ramp > 0.0 ? "the load applied evenly over " + timeText(ramp) + " " + units.time
                      : std::string("the load applied at once");
  }
  std::string text =
      history.stages.size() == 1
          ? std::string("the loads applied in one stage")
          : "the loads applied in " + std::to_string(history.stages.size()) + " stages";
  const double end = constructionEnd(history);
  if (end > 0.0) text += " up to " + timeText(end) + " " + units.time;
  if (history.removal) {
    text += ", the surcharge off at " + timeText(*history.removal) + " " + units.time;
  }
  return text;
}

/// "layer 2", "layers 2 and 3", "layers 1, 2 and 4".
std::string layersText(const std::vector<int32_t>& layers) {
  std::string text = layers.size() == 1 ? "layer " : "layers ";
  for (std::size_t k = 0; k < layers.size(); ++k) {
    if (k > 0) text += k + 1 == layers.size() ? " and " : ", ";
    text += std::to_string(layers[k]);
  }
  return text;
}

}  // namespace

TimeDrawing timeDrawing(const ProblemData& data, const TimeSettlement& history, bool secondary) {
  TimeDrawing drawing;
  drawing.units = unitNamesFor(data.control.unitSystem);
  drawing.title = displayText(data.control.title[0].view());
  drawing.timeTitle = std::string("Time (") + drawing.units.time + ")";
  drawing.settlementTitle = std::string("Settlement (") + drawing.units.settlement + ")";

  // The curves follow the computation's dense times, so that they bend as
  // the settlement does; a history without them is drawn through its
  // listed times.
  const bool dense = !history.curveTimes.empty();
  const std::vector<float>& drawnTimes = dense ? history.curveTimes : history.times;

  // A logarithmic axis has no room for a time of zero or less.
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < drawnTimes.size(); ++i) {
    const double t = drawnTimes[i];
    if (t > 0.0 && std::isfinite(t)) {
      kept.push_back(i);
      drawing.times.push_back(t);
    }
  }
  if (kept.size() < drawnTimes.size()) {
    drawing.notes.push_back(std::to_string(drawnTimes.size() - kept.size()) +
                            " times at or below zero left off the logarithmic axis");
  }
  if (drawing.times.empty()) {
    drawing.timeAxis = {1.0, 10.0};
  } else if (drawing.times.back() > drawing.times.front()) {
    drawing.timeAxis = {drawing.times.front(), drawing.times.back()};
  } else {
    drawing.timeAxis = {drawing.times.front() / 2.0, drawing.times.front() * 2.0};
  }
  logTimeTicks(drawing.timeAxis.low, drawing.timeAxis.high, drawing.timeTicks,
               drawing.timeTickLabels);

  std::vector<TimeCurve> curves;
  std::vector<int32_t> notANumber;
  std::vector<std::vector<int32_t>> drained(history.drains.size());
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    TimeCurve curve;
    curve.position = p;
    curve.pointNo = data.points[p].pointNo;
    const PointHistory* point =
        static_cast<std::size_t>(p) <= history.points.size() ? &history.points[p - 1] : nullptr;
    const std::vector<float>* values =
        point == nullptr ? nullptr : (dense ? &point->curve : &point->settlement);
    bool gap = false;
    for (std::size_t i : kept) {
      const double v = values != nullptr && i < values->size()
                           ? static_cast<double>((*values)[i])
                           : std::numeric_limits<double>::quiet_NaN();
      gap = gap || !std::isfinite(v);
      curve.settlement.push_back(v);
    }
    if (gap) notANumber.push_back(curve.pointNo);
    const double last = curve.settlement.empty() ? std::numeric_limits<double>::quiet_NaN()
                                                 : curve.settlement.back();
    curve.finalSettlement = std::isfinite(last) ? last : data.totalSettlement[p];
    curve.finalPrimary = point != nullptr ? point->finalPrimary : data.totalSettlement[p];
    curve.label = std::to_string(curve.pointNo);
    curve.keyText = "point " + curve.label;
    // A point under vertical drains is starred in the key, the drains
    // named in a note: its curve falls far sooner than its neighbours' for
    // that reason alone.
    if (point != nullptr && point->drains > 0 &&
        static_cast<std::size_t>(point->drains) <= history.drains.size()) {
      curve.keyText += " *";
      drained[static_cast<std::size_t>(point->drains - 1)].push_back(curve.pointNo);
    }
    curve.keyFinal = settlementKey(curve.finalPrimary, drawing.units);
    curve.keyLast = settlementKey(curve.finalSettlement, drawing.units);
    curves.push_back(std::move(curve));
  }

  // Only points that settle get a colour, ranked by their final primary
  // settlement as the report gives it: secondary compression has no final
  // value, and a point that stays at zero or heaves is no candidate for the
  // largest settlement.
  std::vector<std::size_t> candidates;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (curves[k].finalPrimary > 0.0) candidates.push_back(k);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&curves](std::size_t a, std::size_t b) {
    return curves[a].finalPrimary > curves[b].finalPrimary;
  });
  if (candidates.size() > static_cast<std::size_t>(kTimeColouredCurves)) {
    candidates.resize(kTimeColouredCurves);
  }
  for (std::size_t r = 0; r < candidates.size(); ++r) {
    curves[candidates[r]].rank = static_cast<int32_t>(r) + 1;
    curves[candidates[r]].colour = kCategoricalColours[r];
  }
  const int32_t slowest = history.slowestPoint;
  const bool hasT90 = slowest >= 1 && slowest <= data.control.pointCount &&
                      static_cast<std::size_t>(slowest) <= history.points.size() &&
                      history.points[slowest - 1].t90.has_value();
  for (const TimeCurve& curve : curves) {
    if (curve.rank == 0 && !(hasT90 && curve.position == slowest)) drawing.curves.push_back(curve);
  }
  if (hasT90 && curves[slowest - 1].rank == 0) {
    drawing.curves.push_back(curves[slowest - 1]);
    drawing.curves.back().marked = true;
  }
  drawing.greyCount = static_cast<int32_t>(drawing.curves.size());
  for (auto r = candidates.rbegin(); r != candidates.rend(); ++r) {
    drawing.curves.push_back(curves[*r]);
  }
  drawing.settlementAxis = settlementRange(drawing.curves);

  const std::size_t greys = static_cast<std::size_t>(drawing.greyCount);
  if (greys > 0 && candidates.empty()) {
    drawing.greyKey = pointsText(greys) + ", none settling";
  } else if (greys > 0) {
    drawing.greyKey = greys == 1 ? "the other point" : "the other " + pointsText(greys);
  }
  if (!candidates.empty()) {
    drawing.keyHeading = {std::string("Largest settlements (") + drawing.units.settlement + ")"};
    if (history.removal) drawing.keyHeading.push_back("final primary: permanent loads");
    drawing.keyColumns = {"final primary",
                          "at " + timeText(drawing.timeAxis.high) + " " + drawing.units.time};
  }

  auto mark = [&](double time, const std::string& text) -> std::optional<TimeLine> {
    if (onAxis(time, drawing.timeAxis)) return TimeLine{time, text};
    drawing.notes.push_back("The " + text + ", " + beyondAxis(time, drawing.timeAxis));
    return std::nullopt;
  };
  if (const double end = constructionEnd(history); end > 0.0) {
    drawing.construction =
        mark(end, "end of construction, " + timeText(end) + " " + drawing.units.time);
  }

  // Layers whose creep starts at one time share a line.
  std::vector<std::pair<float, std::vector<int32_t>>> creepStarts;
  for (std::size_t i = 0; i < history.layers.size(); ++i) {
    const std::optional<float>& start = history.layers[i].creepStart;
    if (!start) continue;
    auto same = std::find_if(creepStarts.begin(), creepStarts.end(),
                             [&start](const auto& entry) { return entry.first == *start; });
    if (same == creepStarts.end()) {
      creepStarts.push_back({*start, {}});
      same = std::prev(creepStarts.end());
    }
    same->second.push_back(static_cast<int32_t>(i) + 1);
  }
  std::stable_sort(creepStarts.begin(), creepStarts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [start, layers] : creepStarts) {
    if (auto line = mark(start, "creep from " + timeText(start) + " " + drawing.units.time + " (" +
                                    layersText(layers) + ")")) {
      drawing.creep.push_back(std::move(*line));
    }
  }

  if (history.removal) {
    drawing.removal = mark(*history.removal, "surcharge off, " + timeText(*history.removal) + " " +
                                                 drawing.units.time);
  }

  if (hasT90) {
    const double t90 = *history.points[slowest - 1].t90;
    T90Mark t90Mark;
    t90Mark.position = slowest;
    t90Mark.pointNo = data.points[slowest].pointNo;
    t90Mark.line = {t90, "t90 = " + timeText(t90) + " " + drawing.units.time + " (point " +
                             std::to_string(t90Mark.pointNo) + ")"};
    if (onAxis(t90, drawing.timeAxis) && !drawing.times.empty()) {
      t90Mark.settlement = valueOnCurve(drawing.times, curves[slowest - 1].settlement, t90);
      drawing.t90 = std::move(t90Mark);
    } else {
      drawing.notes.push_back(t90Mark.line.label + ", " + beyondAxis(t90, drawing.timeAxis));
    }
  }

  for (std::size_t d = 0; d < drained.size(); ++d) {
    const DrainSummary& drains = history.drains[d];
    std::string list;
    for (std::size_t k = 0; k < drained[d].size(); ++k) {
      if (k == 8) {
        list += " and " + std::to_string(drained[d].size() - k) + " more";
        break;
      }
      list += (k > 0 ? ", " : "") + std::to_string(drained[d][k]);
    }
    // Lengths to four significant digits, as the times are written.
    drawing.notes.push_back(
        "* Under vertical drains " + drains.name + ", " + timeText(drains.spacing) + " " +
        drawing.units.length + " apart to " + timeText(drains.bottom) + " " + drawing.units.length +
        ": " +
        (drained[d].empty() ? std::string("no point")
                            : std::string(drained[d].size() == 1 ? "point " : "points ") + list));
  }

  if (!notANumber.empty()) {
    std::string list;
    for (std::size_t k = 0; k < notANumber.size(); ++k) {
      if (k == 5) {
        list += " and " + std::to_string(notANumber.size() - k) + " more";
        break;
      }
      list += (k > 0 ? ", " : "") + std::to_string(notANumber[k]);
    }
    drawing.notes.push_back("Settlement not a number at some times, the curve broken there: " +
                            std::string(notANumber.size() == 1 ? "point " : "points ") + list);
  }

  drawing.subtitle = std::string(secondary ? "Primary consolidation and secondary compression"
                                           : "Primary consolidation") +
                     ", " + loadingText(history, drawing.units) + "; " +
                     std::to_string(curves.size()) +
                     (curves.size() == 1 ? " settlement point" : " settlement points");
  return drawing;
}

}  // namespace fsa
