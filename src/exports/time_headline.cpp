/*
 * Turns a settlement history into short sentences for people to read. The headline is built from
 * the point positions the history names, each looked up before use, and a piece that does not
 * apply stays an empty string. The console lines are then joined from those pieces, and their
 * emptiness tests depend on that convention. Times and settlements pass through two shared
 * formatters, so that every sentence rounds alike.
 */
#include "exports/time_headline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "exports/export_units.hpp"

namespace fsa {

namespace {

// Positions count from 1 while the vector counts from 0. A position outside 1 to the number of
// points, 0 included, gives null, which the callers read as "no such point".
const PointHistory* pointAt(const TimeSettlement& history, int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > history.points.size()) return nullptr;
  return &history.points[static_cast<std::size_t>(position - 1)];
}

std::string pointNumber(const ProblemData& data, int32_t position) {
  return std::to_string(data.points[position].pointNo);
}

/// "133.7 days", or "none" for a time that was never reached.
std::string timeAmount(const ProblemData& data, const std::optional<float>& time) {
  if (!time) return "none";
  return timeText(*time) + " " + unitNamesFor(data.control.unitSystem).time;
}

std::string surchargeSentence(const ProblemData& data, const TimeSettlement& history) {
  int32_t residualPoint = 0;
  float residual = 0.0f;
  bool counts = false;
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    const PointHistory& point = history.points[p];
    counts = counts || point.surchargeCounts;
    // The first point is taken whatever its residual, and later ones only when strictly larger:
    // residuals 0, 0.05, 0.12, 0.12 name point 3.
    if (residualPoint == 0 || point.residualAfterRemoval > residual) {
      residualPoint = static_cast<int32_t>(p) + 1;
      residual = point.residualAfterRemoval;
    }
  }
  std::string text = "surcharge off at " + timeAmount(data, history.removal);
  if (residual > 0.0f) {
    text += ": residual settlement up to " + settlementAmount(data, residual) + " at point " +
            pointNumber(data, residualPoint);
  } else {
    text += ": no residual primary settlement";
  }
  const PointHistory* ready = pointAt(history, history.removalReadyPoint);
  if (ready != nullptr && ready->removalReady) {
    text += "; it could come off at " + timeAmount(data, ready->removalReady) + " (point " +
            pointNumber(data, history.removalReadyPoint) + ")";
  } else if (counts) {
    // Reached when the surcharge counts at some point but no point has a time at which it was
    // ready for removal.
    text +=
        "; where it adds a tenth or more, the settlement never reaches the permanent loads'"
        " final";
  } else {
    text += "; it adds less than a tenth at every point, so no point needed it";
  }
  return text;
}

}  // namespace

std::string timeText(double time) {
  if (!std::isfinite(time)) return "not a number";
  if (time == 0.0) return "0";
  // Digits before the decimal point, zero or negative for small times: 412.3 has 3 and so gets 1
  // decimal, 0.02541 has -1 and gets 5, 12350 has 5 and the clamp gives 0. A negative time has no
  // logarithm and is given 1.
  const int digits = time > 0.0 ? static_cast<int>(std::floor(std::log10(time))) + 1 : 1;
  const int decimals = std::clamp(4 - digits, 0, 12);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, time);
  return text;
}

std::string settlementAmount(const ProblemData& data, double settlement) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  return quotedSettlement(settlement, units) + " " + units.settlement;
}

TimeHeadline timeHeadline(const ProblemData& data, const TimeSettlement& history) {
  TimeHeadline headline;
  const PointHistory* largest = pointAt(history, history.largestPoint);
  if (largest == nullptr) {
    headline.largest = "no point settles, so there is no t50 or t90";
  } else {
    const double final = largest->finalPrimary;
    headline.largest = "largest settlement at point " + pointNumber(data, history.largestPoint) +
                       " (" + settlementAmount(data, final) + "): t50 " +
                       timeAmount(data, largest->t50) + ", t90 " + timeAmount(data, largest->t90);
    // The threshold quoted is a quarter of the largest point's final primary settlement: 96.3 mm
    // gives 24.1 mm.
    headline.slowest =
        "slowest of the points settling at least " + settlementAmount(data, final / 4.0) + ": ";
    const PointHistory* slowest = pointAt(history, history.slowestPoint);
    if (slowest == nullptr) {
      headline.slowest += "none reaches its t90";
    } else {
      headline.slowest += "t90 " + timeAmount(data, slowest->t90) + " at point " +
                          pointNumber(data, history.slowestPoint);
    }
  }
  // Independent of the points above: a removal is reported even when no point settles.
  if (history.removal) headline.surcharge = surchargeSentence(data, history);
  return headline;
}

std::vector<std::string> timeHeadlineLines(const ProblemData& data, const std::string& deckName,
                                           const TimeSettlement& history) {
  const TimeHeadline headline = timeHeadline(data, history);
  std::vector<std::string> lines{deckName + ": " + headline.largest +
                                 (headline.slowest.empty() ? "" : "; " + headline.slowest)};
  if (!headline.surcharge.empty()) lines.push_back(deckName + ": " + headline.surcharge);
  return lines;
}

}  // namespace fsa
