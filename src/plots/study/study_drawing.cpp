/*
 * Works out, as plain data, three charts of a parameter study: a histogram with its cumulative
 * share for one point, a tornado of rank correlations, and a design chart of results against a
 * swept value. Each builder takes the base problem, the study's input, its sample results and the
 * statistics already computed from them, and returns nothing when there is too little to draw.
 * Samples are numbered from 1; a left-out sample is skipped in the histogram but stays as a gap in
 * a design curve. Shared helpers word the units, items and notes alike in the charts, and no state
 * is kept between calls.
 */
#include "plots/study/study_drawing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

/// The longest reason for a left-out sample quoted in a note: one line
/// under the frame.
constexpr std::size_t kLongestReason = 90;

// Marks a left-out sample in a design curve; designColumns keeps such a value as a gap.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* methodName(SamplingMethod method) {
  switch (method) {
    case SamplingMethod::sweep:
      return "Sweep";
    case SamplingMethod::monteCarlo:
      return "Monte Carlo";
    case SamplingMethod::latinHypercube:
      return "Latin hypercube";
  }
  // For a value that matches no case, so that a subtitle still begins with a word.
  return "Study";
}

/// "400 samples", "397 of 400 samples"; a sweep's "12 cases".
std::string samplesText(const StudyStatistics& statistics, std::uint64_t sampleCount, bool sweep) {
  const std::string total =
      std::to_string(sampleCount) +
      (sampleCount == 1 ? (sweep ? " case" : " sample") : (sweep ? " cases" : " samples"));
  if (statistics.normalSamples == sampleCount) return total;
  return std::to_string(statistics.normalSamples) + " of " + total;
}

// Gives both the position in the problem data and the point's own number, since the two can
// differ.
std::string pointText(const ProblemData& base, std::int32_t position) {
  return "point " + std::to_string(position) + " (no. " +
         std::to_string(base.points[position].pointNo) + ")";
}

// The same test as the statistics use, so that the charts and the statistics leave out the same
// samples.
bool ranNormally(const StudyResults& results, std::uint64_t sample) {
  return sampleInStatistics(results, sample);
}

/// The point whose mean settlement is the largest, 0 when no mean is a number.
std::int32_t largestMeanPoint(const StudyStatistics& statistics) {
  std::int32_t chosen = 0;
  // Starting below every finite number lets a point be chosen even when all means are negative.
  // The strict comparison keeps the first of equal means.
  double largest = -std::numeric_limits<double>::infinity();
  for (const PointStatistics& point : statistics.points) {
    if (std::isfinite(point.mean) && point.mean > largest) {
      largest = point.mean;
      chosen = point.position;
    }
  }
  return chosen;
}

// The result points into `statistics` and must not outlive it. It is null when the position has no
// entry, so callers test it before use.
const PointStatistics* statisticsOf(const StudyStatistics& statistics, std::int32_t position) {
  for (const PointStatistics& point : statistics.points) {
    if (point.position == position) return &point;
  }
  return nullptr;
}

/// The settlement at share q of the sorted values, straight between the
/// order statistics around position (n - 1) q.
double quantile(const std::vector<double>& sorted, double q) {
  // For 10, 20, 40, 80 and q = 0.75 the position is 2.25, so the result is 40 + 0.25 * 40 = 50.
  // The vector must be sorted and not empty: size() - 1 would wrap round at zero.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

std::string withUnit(const std::string& text, const char* unit) {
  return text + " " + unit;
}

/// The values at or above `keep` evenly spread over `count`, the first and
/// the last always among them.
std::vector<std::size_t> evenlyPicked(std::size_t count, std::size_t keep) {
  // Holds indices, not values. With a count of 11 and a keep of 5 the positions 0, 2.5, 5, 7.5 and
  // 10 round to 0, 3, 5, 8 and 10. The spacing is above 1 whenever count exceeds keep, so no index
  // comes twice. In that case keep must be at least 2, as the spacing divides by keep - 1.
  std::vector<std::size_t> picked;
  if (count <= keep) {
    picked.resize(count);
    std::iota(picked.begin(), picked.end(), 0);
    return picked;
  }
  for (std::size_t k = 0; k < keep; ++k) {
    picked.push_back(static_cast<std::size_t>(std::lround(
        static_cast<double>(k) * static_cast<double>(count - 1) / static_cast<double>(keep - 1))));
  }
  return picked;
}

}  // namespace

// Splits finite values, sorted upward, into bars of equal width from the smallest to the largest,
// and counts each value in exactly one bar, so the counts add up to the number of values. A bar
// holds its lower edge but not its upper one, except the last, which holds both. Empty input gives
// no bars.
std::vector<HistogramBin> histogramBins(const std::vector<double>& sorted) {
  std::vector<HistogramBin> bins;
  if (sorted.empty()) return bins;
  const auto n = static_cast<std::uint64_t>(sorted.size());
  const double low = sorted.front();
  const double high = sorted.back();
  if (!(high > low)) {
    // Every sample settled the same: one bar round the value, wide enough
    // to be seen, rather than a bar of no width.
    const double half = low != 0.0 ? 0.05 * std::fabs(low) : 0.05;
    // A value of 20 gives a bar from 19 to 21; a value of 0 gives one from -0.05 to 0.05.
    bins.push_back({low - half, low + half, n});
    return bins;
  }
  // Freedman-Diaconis: a width of twice the interquartile range over the
  // cube root of the count, robust to the long upper tail a lognormal
  // input gives; Sturges' count where the quartiles coincide.
  const double iqr = quantile(sorted, 0.75) - quantile(sorted, 0.25);
  double wanted = 0.0;
  if (iqr > 0.0) {
    // With 1000 values, a range of 40 and an interquartile range of 10, the width is 2 * 10 / 10 =
    // 2, so 20 bars are wanted.
    wanted = std::ceil((high - low) / (2.0 * iqr / std::cbrt(static_cast<double>(n))));
  } else {
    // For 64 values this is 6 + 1 = 7 bars.
    wanted = std::ceil(std::log2(static_cast<double>(n))) + 1.0;
  }
  // Clamped while still a double, since a tiny interquartile range beside a far outlier can ask
  // for more bars than an integer holds. The limit of one bar per value comes after it and may
  // take the count below kFewestBins.
  wanted = std::clamp(wanted, static_cast<double>(kFewestBins), static_cast<double>(kMostBins));
  const auto count = static_cast<std::size_t>(std::min(wanted, static_cast<double>(n)));
  const double width = (high - low) / static_cast<double>(count);
  for (std::size_t k = 0; k < count; ++k) {
    bins.push_back({low + static_cast<double>(k) * width, 0.0, 0});
  }
  // Each bar ends at the very number the next one starts from, so rounding leaves no gap or
  // overlap. The last ends at the largest value itself, not at a rounded sum.
  for (std::size_t k = 0; k + 1 < count; ++k) bins[k].to = bins[k + 1].from;
  bins.back().to = high;
  for (double v : sorted) {
    // With five bars from 0 to 10 the value 4 gives 2, the bar that starts at 4, while 10 gives 5,
    // which the clamp brings back to the last bar, 4.
    auto k = static_cast<std::size_t>(
        std::clamp(std::floor((v - low) / width), 0.0, static_cast<double>(count - 1)));
    // The edges are sums, the division may land a value on the other side
    // of one: the bar goes by the edges as drawn.
    while (k > 0 && v < bins[k].from) --k;
    while (k + 1 < count && v >= bins[k + 1].from) ++k;
    ++bins[k].count;
  }
  return bins;
}

std::string percentText(double share) {
  if (!std::isfinite(share)) return "n/a";
  // Shares beyond the ends are pinned to them. Exactly 0 and 1 have to leave here as well, since
  // the logarithm below needs a positive distance to both.
  if (share <= 0.0) return "0 %";
  if (share >= 1.0) return "100 %";
  // Two significant digits of the share or of what is left to 100 %,
  // whichever is smaller, at least one decimal.
  const double nearer = 100.0 * std::min(share, 1.0 - share);
  // A share of 0.123 has nearer = 12.3, which asks for 0 decimals and gets the least, 1: "12.3 %".
  // A share of 0.9995 has nearer = 0.05, which asks for 2 + 1 = 3: "99.950 %". The cap of 6 bounds
  // the text for shares very close to an end.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(nearer))) + 1, 1, 6);
  char text[32];
  std::snprintf(text, sizeof text, "%.*f %%", decimals, 100.0 * share);
  return text;
}

std::string studyValueText(float value) {
  if (!std::isfinite(value)) return "n/a";
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so
  // 0.1f gives "0.1"; widened to double first it would give a long tail of digits. It writes no
  // terminating null, so the length has to come from result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A time field settles the unit by itself; only with TimeField::none does the ordinary field
// decide. An empty text means that the item has no unit, and designDrawing then leaves the
// brackets off its title.
std::string itemUnit(const StudyVariable& variable, const UnitNames& units) {
  // The unit system is told from the name of the length unit, so renaming that unit would change
  // the answer for unit weights.
  const bool si = std::string(units.length) == "m";
  switch (variable.timeField) {
    case TimeField::none:
      break;
    case TimeField::cv:
    case TimeField::ch:
      return units.consolidation;
    case TimeField::cAlpha:
      return "%";
    case TimeField::spacing:
      return units.length;
    case TimeField::constructionTime:
    case TimeField::start:
    case TimeField::removed:
      return units.time;
  }
  switch (variable.field) {
    case StudyField::loading:
      return variable.table == StudyTable::pile ? units.force : units.pressure;
    case StudyField::x:
    case StudyField::y:
    case StudyField::xlen:
    case StudyField::ylen:
    case StudyField::bottom:
      return units.length;
    case StudyField::unitWeight:
      // As the deck writes it: an S.I. deck gives a unit weight, which the
      // reader only later turns into a mass density.
      return si ? "kN/m**3" : units.unitWeight;
    case StudyField::slope:
      // A curve's single slope is a strain in percent per cycle; an
      // area's is the tangent of a plan angle.
      return variable.table == StudyTable::curve ? "%" : "";
    case StudyField::strainFactor:
      return "";
  }
  return "";
}

// Finds the name the deck gives the varied entry; a layer takes the name of the curve it refers
// to. The result is empty when the item stands for every entry, when the entry lies beyond the
// deck's counts, and for piles, which get no name here. Callers then show the item alone.
std::string itemDeckName(const ProblemData& base, const StudyVariable& variable) {
  if (variable.entry == kEveryEntry) return "";
  // A curve's title names the soil first and its source after: the soil
  // is the name; a title without a separator is cut to what a label holds.
  constexpr std::size_t kLongestName = 28;
  auto curveName = [&base](std::int32_t curve) -> std::string {
    if (curve < 1 || curve > base.control.curveCount) return "";
    std::string title = displayText(base.curves[curve].title.view());
    // The separators are tried in turn, each on what the one before has left: "Soft clay, grey -
    // test 3" becomes "Soft clay, grey" and then "Soft clay". A separator at the very start is
    // passed over, as cutting there would leave no name.
    for (const char* separator : {" - ", ", ", " ("}) {
      const std::size_t at = title.find(separator);
      if (at != std::string::npos && at > 0) title.resize(at);
    }
    // 25 characters and the three dots make exactly kLongestName.
    if (title.size() > kLongestName) title = title.substr(0, kLongestName - 3) + "...";
    return title;
  };
  switch (variable.table) {
    case StudyTable::area:
      if (variable.entry > base.control.areaCount) return "";
      return displayText(base.areas[variable.entry].id.view());
    case StudyTable::curve:
      return curveName(variable.entry);
    case StudyTable::layer:
      if (variable.entry > base.control.layerCount) return "";
      return curveName(base.layers[variable.entry].curveIndex);
    case StudyTable::pile:
      return "";
  }
  return "";
}

std::string itemLabel(const ProblemData& base, const StudyVariable& variable) {
  const std::string name = itemDeckName(base, variable);
  return name.empty() ? variable.item : variable.item + " (" + name + ")";
}

// Gives one note for each cause with a count above zero, then names the first left-out sample with
// its own reason as an example. When nothing was left out the list is empty, so a chart can take
// it as it is.
std::vector<std::string> leftOutNotes(const StudyStatistics& statistics,
                                      const StudyResults& results) {
  std::vector<std::string> notes;
  const std::string of = " of " + std::to_string(results.sampleCount) + " samples ";
  if (statistics.dataConditionSamples > 0) {
    notes.push_back(std::to_string(statistics.dataConditionSamples) + of +
                    "ended with a data condition and are left out");
  }
  if (statistics.refusedSamples > 0) {
    notes.push_back(std::to_string(statistics.refusedSamples) + of +
                    "could not be run and are left out");
  }
  if (statistics.nonFiniteSamples > 0) {
    notes.push_back(std::to_string(statistics.nonFiniteSamples) + of +
                    "gave a settlement that is not finite and are left out");
  }
  // Sample k has its text at index k - 1. endTexts may be shorter than ends; the reason is then
  // empty and the note names the sample alone.
  for (std::uint64_t k = 1; k <= results.ends.size(); ++k) {
    if (sampleInStatistics(results, k)) continue;
    std::string reason = k - 1 < results.endTexts.size() ? results.endTexts[k - 1] : "";
    // Replaces any end text, so that the reason agrees with the count of results that are not
    // finite.
    if (sampleNotFinite(results, k)) reason = "settlement not finite";
    if (reason.size() > kLongestReason) reason = reason.substr(0, kLongestReason - 3) + "...";
    notes.push_back("The first left out, sample " + std::to_string(k) +
                    (reason.empty() ? std::string() : ": " + reason));
    break;
  }
  return notes;
}

// Thins a long curve without losing its peaks: of each run of finite values within a column it
// keeps the first, lowest, highest and last, so at most four points. x must be in rising order,
// because the span is taken from its two ends and a run is closed as soon as the column changes.
// Both vectors must have the same length. Label, colour and dots of the result are left for the
// caller to set.
DesignSeries designColumns(const std::vector<double>& x, const std::vector<double>& settlement,
                           std::size_t columns) {
  DesignSeries kept;
  if (x.empty() || columns == 0) return kept;
  const double from = x.front();
  const double span = x.back() - x.front();
  auto columnOf = [&](double value) {
    // When all x are equal everything falls in column 0, which avoids dividing by zero.
    if (!(span > 0.0)) return std::size_t{0};
    // For x from 0 to 10 and 5 columns, 3.9 gives floor(1.95) = 1, and 10 gives 5, which is
    // clamped to the last column, 4.
    const double at = std::floor((value - from) / span * static_cast<double>(columns));
    return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(columns - 1)));
  };
  auto keep = [&](std::size_t k) {
    kept.x.push_back(x[k]);
    kept.settlement.push_back(settlement[k]);
  };
  // The run of finite settlements in one column: the indices of its first,
  // lowest, highest and last value.
  struct Run {
    std::size_t column = 0;
    std::size_t first = 0;
    std::size_t lowest = 0;
    std::size_t highest = 0;
    std::size_t last = 0;
  };
  std::optional<Run> run;
  auto flush = [&] {
    if (!run) return;
    // Lowest and highest go in by index, so that the kept points stay in the order of x. As the
    // four indices never fall, repeats stand side by side and the comparison with the one before
    // removes them: a run of one value keeps one point.
    std::array<std::size_t, 4> shape = {run->first, std::min(run->lowest, run->highest),
                                        std::max(run->lowest, run->highest), run->last};
    keep(shape[0]);
    for (std::size_t j = 1; j < shape.size(); ++j) {
      if (shape[j] != shape[j - 1]) keep(shape[j]);
    }
    run.reset();
  };
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (!std::isfinite(settlement[k])) {
      // The open run has to be written first, so that the gap follows it and the last kept value
      // tells whether a gap is already there. Several bad values in a row then keep only one.
      flush();
      if (kept.settlement.empty() || std::isfinite(kept.settlement.back())) keep(k);
      continue;
    }
    const std::size_t column = columnOf(x[k]);
    if (run && run->column != column) flush();
    if (!run) {
      run = Run{column, k, k, k, k};
      continue;
    }
    if (settlement[k] < settlement[run->lowest]) run->lowest = k;
    if (settlement[k] > settlement[run->highest]) run->highest = k;
    run->last = k;
  }
  // The last run has no later value to close it.
  flush();
  return kept;
}

// Phrases to set inside a sentence, such as a subtitle or a note; timeQuantityTitle gives the form
// for an axis.
std::string timeQuantityWords(const TimeQuantity& quantity, const UnitNames& units) {
  switch (quantity.kind) {
    case TimeQuantityKind::t50:
      return "time to 50 %";
    case TimeQuantityKind::t90:
      return "time to 90 %";
    case TimeQuantityKind::settlementAt:
      return "settlement at " + studyValueText(quantity.at) + " " + units.time;
    case TimeQuantityKind::removalTime:
      return "earliest removal of the surcharge";
  }
  return "";
}

std::string timeQuantityTitle(const TimeQuantity& quantity, const UnitNames& units) {
  switch (quantity.kind) {
    case TimeQuantityKind::t50:
      return std::string("Time to 50 % of the final primary settlement (") + units.time + ")";
    case TimeQuantityKind::t90:
      return std::string("Time to 90 % of the final primary settlement (") + units.time + ")";
    case TimeQuantityKind::settlementAt:
      return "Settlement at " + studyValueText(quantity.at) + " " + units.time + " (" +
             units.settlement + ")";
    case TimeQuantityKind::removalTime:
      return std::string("Earliest removal of the surcharge (") + units.time + ")";
  }
  return "";
}

// Collects one value per accepted sample, the settlement of the point or, with timeQuantity, the
// time result of that index. The bars, the share curve and the range come from the sorted values,
// the mean and percentiles from the statistics. Nothing is returned when no value is finite.
// Neither position nor timeQuantity is checked here, so both must be valid for the results.
std::optional<HistogramDrawing> histogramDrawing(const ProblemData& base, const StudyInput& study,
                                                 const StudyResults& results,
                                                 const StudyStatistics& statistics,
                                                 std::int32_t position,
                                                 std::optional<std::size_t> timeQuantity) {
  std::vector<double> sorted;
  std::uint64_t notANumber = 0;
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    if (!ranNormally(results, k)) continue;
    const double s = timeQuantity ? results.timeValue(k, position, *timeQuantity)
                                  : results.pointSettlement(k, position);
    if (std::isfinite(s)) {
      sorted.push_back(s);
    } else {
      ++notANumber;
    }
  }
  if (sorted.empty()) return std::nullopt;
  std::sort(sorted.begin(), sorted.end());
  // Counts the finite values only, so it can be smaller than normalSamples; a double, so that the
  // shares below are not cut to whole numbers.
  const auto n = static_cast<double>(sorted.size());

  HistogramDrawing drawing;
  drawing.units = unitNamesFor(base.control.unitSystem);
  const char* unit = timeQuantity ? drawing.units.time : drawing.units.settlement;
  const TimeQuantity* quantity = timeQuantity ? &results.timeQuantities[*timeQuantity] : nullptr;
  drawing.title = displayText(base.control.title[0].view());
  drawing.position = position;
  drawing.pointNo = base.points[position].pointNo;
  // A sweep's cases are the values the engineer chose, not draws from a
  // distribution: its pictures count cases and give shares of them, never
  // a probability or a percentile.
  const bool sweep = study.method == SamplingMethod::sweep;
  // Reads like "Monte Carlo, 397 of 400 samples: settlement of point 3 (no. 12)".
  drawing.subtitle = std::string(methodName(study.method)) + ", " +
                     samplesText(statistics, results.sampleCount, sweep) + ": " +
                     (quantity ? timeQuantityWords(*quantity, drawing.units) + " at "
                               : std::string("settlement of ")) +
                     pointText(base, position);
  drawing.settlementTitle = quantity ? timeQuantityTitle(*quantity, drawing.units)
                                     : std::string("Settlement (") + unit + ")";
  drawing.countTitle = sweep ? "Cases in each bar" : "Samples in each bar";
  drawing.shareTitle = sweep ? "Share of cases at or below" : "Share of samples at or below";
  drawing.sampleCount = sorted.size();
  drawing.bins = histogramBins(sorted);
  drawing.notes = leftOutNotes(statistics, results);
  if (!(sorted.back() > sorted.front())) {
    drawing.notes.push_back(
        std::string(sorted.size() == 1 ? "One sample, " : "Every sample the same, ") +
        withUnit(settlementText(sorted.front()), unit) + ": the bar is widened only to be seen");
  }
  if (notANumber > 0 && quantity) {
    // A point that settles nothing has no t50; one the surcharge never
    // brings to its final has no time to take it off.
    drawing.notes.push_back(std::to_string(notANumber) + " samples in which the point has no " +
                            timeQuantityWords(*quantity, drawing.units) + " are left out");
  } else if (notANumber > 0) {
    drawing.notes.push_back(std::to_string(notANumber) +
                            " samples whose settlement here is not a number are left out");
  }

  // The axis holds every bar and each limit near enough to read against
  // them; a limit far beyond would squeeze the bars into a sliver, so it is
  // named in a note with its share instead.
  const double low = drawing.bins.front().from;
  // There is at least one bar, since an empty list of values has already returned.
  const double high = drawing.bins.back().to;
  const double reach = high - low;
  const PointStatistics* point = statisticsOf(statistics, position);
  // A time's statistics are its own, and the settlement limits are not
  // times.
  PointStatistics timeStatistics;
  // The figures of the time are copied into a local PointStatistics, so that the code for marks
  // and key below serves both cases. `point` then refers to that local, which has to stay in scope
  // as long as it is used. With no matching entry it stays null, and the marks taken from the
  // statistics are left out.
  if (quantity) {
    point = nullptr;
    for (const TimeStatistics& time : statistics.time) {
      if (time.position != position || time.quantity != *timeQuantity) continue;
      timeStatistics.mean = time.mean;
      timeStatistics.sd = time.sd;
      timeStatistics.p5 = time.p5;
      timeStatistics.p50 = time.p50;
      timeStatistics.p95 = time.p95;
      point = &timeStatistics;
    }
  }
  const std::vector<float> noLimits;
  // Both choices are named const vectors, so the reference binds to one of them without a copy.
  const std::vector<float>& limits = quantity ? noLimits : study.limits;
  double axisLow = low;
  double axisHigh = high;
  // Held back and added at the end, so that limits follow the mean and percentiles in both lists.
  std::vector<SettlementMark> limitMarks;
  std::vector<KeyLine> limitKeys;
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const double limit = limits[i];
    double share = 0.0;
    // The exceedances stand in the order of study.limits. Where there is none for this limit the
    // share is counted here: upper_bound finds the first value above the limit, so a value equal
    // to it does not exceed it. For 1, 2, 2, 3 and a limit of 2 the share is 1 / 4.
    if (point != nullptr && i < point->exceedance.size()) {
      share = point->exceedance[i];
    } else {
      share = static_cast<double>(sorted.end() -
                                  std::upper_bound(sorted.begin(), sorted.end(), limit)) /
              n;
    }
    const std::string value = withUnit(studyValueText(study.limits[i]), unit);
    // No sample above a limit is not a probability of zero: say of how many.
    std::string shareText = percentText(share);
    std::string keyText = sweep ? "exceeded in " + shareText + " of cases" : shareText;
    if (study.method != SamplingMethod::sweep && (share == 0.0 || share == 1.0)) {
      const std::string samples = std::to_string(static_cast<long long>(n));
      shareText += std::string(share == 0.0 ? " (none of " : " (all ") + samples + " samples)";
      keyText = std::string(share == 0.0 ? "none of " : "all ") + samples;
    }
    const std::string label = study.method == SamplingMethod::sweep
                                  ? value + " exceeded in " + percentText(share) + " of cases"
                                  : "P(s > " + value + ") = " + shareText;
    // Bars from 10 to 30 have a reach of 20: limits from -10 to 50 are drawn and may stretch the
    // axis, while one of 60 becomes a note. The test uses the ends of the bars and not the growing
    // axis, so the order of the limits does not change which are drawn.
    if (limit >= low - reach && limit <= high + reach) {
      axisLow = std::min(axisLow, limit);
      axisHigh = std::max(axisHigh, limit);
      limitMarks.push_back({MarkKind::limit, limit, label});
      limitKeys.push_back({KeySample::limit, "Limit " + value + ": " + keyText});
    } else {
      drawing.notes.push_back(std::string("Limit ") + value + ", far " +
                              (limit > high ? "above" : "below") +
                              " every settlement, not drawn: " + label);
    }
  }
  const double pad = 0.04 * (axisHigh - axisLow);
  drawing.settlementAxis = {axisLow - pad, axisHigh + pad};

  std::uint64_t tallest = 0;
  for (const HistogramBin& bin : drawing.bins) tallest = std::max(tallest, bin.count);
  // One headroom for both axes, so that the share of 1 stands as high over
  // the frame's foot as the tallest bar would at a share of 1.
  constexpr double kHeadroom = 1.1;
  // With a tallest bar of 50 this axis ends at 55 and the share axis at 1.1, so a count of 50 and
  // a share of 1 are level.
  drawing.countAxis = {0.0, kHeadroom * static_cast<double>(tallest)};
  drawing.shareAxis = {0.0, kHeadroom};

  // The curve starts at share 0 on the left edge of the axis and is closed at share 1 on the right
  // edge, so it crosses the whole frame and not just the range of the data.
  drawing.distributionX.push_back(drawing.settlementAxis.low);
  drawing.distributionShare.push_back(0.0);
  std::size_t distinctCount = 1;
  // Adds one wherever a value differs from the one before it; this relies on the sorting above.
  for (std::size_t k = 1; k < sorted.size(); ++k) distinctCount += sorted[k] != sorted[k - 1];
  if (distinctCount <= static_cast<std::size_t>(kMostDistributionSteps)) {
    double before = 0.0;
    // Equal values make a single step, and two points at the same x make its riser. For 1, 2, 2, 3
    // the share rises to 0.25, 0.75 and 1.
    for (std::size_t k = 0; k < sorted.size();) {
      std::size_t end = k;
      while (end < sorted.size() && sorted[end] == sorted[k]) ++end;
      const double after = static_cast<double>(end) / n;
      drawing.distributionX.insert(drawing.distributionX.end(), {sorted[k], sorted[k]});
      drawing.distributionShare.insert(drawing.distributionShare.end(), {before, after});
      before = after;
      k = end;
    }
  } else {
    // So many samples that the steps are finer than a pixel: the share at
    // evenly spaced settlements draws the same curve.
    drawing.distributionX.push_back(low);
    drawing.distributionShare.push_back(0.0);
    const int steps = kMostDistributionSteps;
    for (int j = 0; j <= steps; ++j) {
      // The last x is taken as high itself: the computed sum could round to just below it, and the
      // largest value would then be missing from the share.
      const double x = j == steps ? high : low + (high - low) * j / steps;
      const auto atOrBelow = std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
      drawing.distributionX.push_back(x);
      drawing.distributionShare.push_back(static_cast<double>(atOrBelow) / n);
    }
  }
  drawing.distributionX.push_back(drawing.settlementAxis.high);
  drawing.distributionShare.push_back(1.0);

  drawing.key.push_back(
      {KeySample::bars, sweep ? "Cases per bar (left axis)" : "Samples per bar (left axis)"});
  drawing.key.push_back({KeySample::distribution, "Share at or below (right axis)"});
  // Null when the statistics have no entry for this point or time. The range further down comes
  // from the values themselves and is given in either case.
  if (point != nullptr) {
    if (std::isfinite(point->mean)) {
      drawing.marks.push_back({MarkKind::mean, point->mean, "mean"});
      drawing.key.push_back(
          {KeySample::mean, std::string(sweep ? "Mean of the cases: " : "Mean: ") +
                                withUnit(settlementText(point->mean), unit)});
    }
    const std::array<std::pair<double, const char*>, 3> percentiles = {
        {{point->p5, "5 %"}, {point->p50, "50 %"}, {point->p95, "95 %"}}};
    for (const auto& [value, name] : percentiles) {
      if (!std::isfinite(value) || sweep) continue;
      drawing.marks.push_back({MarkKind::percentile, value, name});
      drawing.key.push_back({KeySample::percentile,
                             std::string(name) + ": " + withUnit(settlementText(value), unit)});
    }
    if (std::isfinite(point->sd) && !sweep) {
      drawing.key.push_back(
          {KeySample::none, "Standard deviation: " + withUnit(settlementText(point->sd), unit)});
    }
  }
  drawing.key.push_back({KeySample::none, "Range: " + settlementText(sorted.front()) + " to " +
                                              withUnit(settlementText(sorted.back()), unit)});
  drawing.marks.insert(drawing.marks.end(), limitMarks.begin(), limitMarks.end());
  drawing.key.insert(drawing.key.end(), limitKeys.begin(), limitKeys.end());
  return drawing;
}

// Makes one bar for each study variable, for the single point with the largest mean settlement.
// Variables with a correlation come first, the strongest at the head; those without one follow in
// the study's order, with the reason in place of a number. Nothing is returned when no sample
// counts or no mean is finite.
std::optional<TornadoDrawing> tornadoDrawing(const ProblemData& base, const StudyInput& study,
                                             const StudyResults& results,
                                             const StudyStatistics& statistics) {
  if (statistics.normalSamples == 0) return std::nullopt;
  const std::int32_t position = largestMeanPoint(statistics);
  const PointStatistics* point = statisticsOf(statistics, position);
  if (point == nullptr) return std::nullopt;

  TornadoDrawing drawing;
  drawing.title = displayText(base.control.title[0].view());
  drawing.position = position;
  drawing.pointNo = base.points[position].pointNo;
  const bool sweep = study.method == SamplingMethod::sweep;
  drawing.subtitle = std::string(methodName(study.method)) + ", " +
                     samplesText(statistics, results.sampleCount, sweep) + ": settlement of " +
                     pointText(base, position) + ", the largest mean";
  drawing.axisTitle = "Spearman rank correlation with the settlement";
  // Independent values give rank correlations of about 1/√n either side
  // of zero: a bar inside twice that is not told apart from no relation.
  const auto n = static_cast<double>(statistics.normalSamples);
  // 100 samples give 2 / 10 = 0.20 and 400 give 0.10, so weaker relations stand out as the number
  // of samples grows.
  drawing.band = n > 0.0 ? 2.0 / std::sqrt(n) : 0.0;
  char bandValue[32];
  std::snprintf(bandValue, sizeof bandValue, "%.2f", drawing.band);
  drawing.bandText = std::string("Grey: within \u00b12/\u221an = \u00b1") + bandValue +
                     " (n = " + std::to_string(statistics.normalSamples) +
                     (sweep ? " cases" : " samples") + "), not told apart from no relation";

  // Why a correlation is missing: with one sample or a settlement that
  // never changed nothing correlates; otherwise it is the item that kept
  // one value.
  std::string none = "none: the value did not vary";
  if (statistics.normalSamples < 2) {
    none = "none: one sample";
  } else if (!(point->max > point->min)) {
    none = "none: the settlement did not vary";
  }
  std::vector<TornadoBar> with;
  std::vector<TornadoBar> without;
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    TornadoBar bar;
    bar.item = study.variables[v].item;
    bar.label = itemLabel(base, study.variables[v]);
    // The correlations stand in the order of study.variables, but the list may be shorter and an
    // entry may be empty, so both are tested before the value is read.
    if (v < point->spearman.size() && point->spearman[v] && std::isfinite(*point->spearman[v])) {
      bar.correlation = point->spearman[v];
      char text[16];
      std::snprintf(text, sizeof text, "%+.2f", *bar.correlation);
      bar.valueText = text;
      // Compared before rounding and without the sign: with a band of 0.20 a correlation of -0.19
      // is inside and one of 0.20 is not.
      bar.withinBand = std::fabs(*bar.correlation) < drawing.band;
      with.push_back(std::move(bar));
    } else {
      bar.valueText = none;
      without.push_back(std::move(bar));
    }
  }
  // Sorted by size without the sign, so -0.8 comes before +0.6; equal sizes keep the study's
  // order. Reading the optional is sound here because `with` only receives bars that have a
  // correlation.
  std::stable_sort(with.begin(), with.end(), [](const TornadoBar& a, const TornadoBar& b) {
    return std::fabs(*a.correlation) > std::fabs(*b.correlation);
  });
  drawing.bars = std::move(with);
  drawing.bars.insert(drawing.bars.end(), without.begin(), without.end());
  drawing.notes = leftOutNotes(statistics, results);
  return drawing;
}

// Plots the settlement, or the time result timeQuantity, against the first swept variable. With
// one variable there is a curve for each chosen point; with two there is one point and a curve for
// each value of the second variable. Studies that are not sweeps, or that sweep more than two
// variables, give nothing, and so do results with a different number of variables from the study.
std::optional<DesignDrawing> designDrawing(const ProblemData& base, const StudyInput& study,
                                           const StudyResults& results,
                                           const StudyStatistics& statistics,
                                           std::optional<std::size_t> timeQuantity) {
  const std::size_t swept = study.variables.size();
  if (study.method != SamplingMethod::sweep || swept < 1 || swept > 2) return std::nullopt;
  if (statistics.normalSamples == 0 || results.variableCount != swept) return std::nullopt;

  DesignDrawing drawing;
  drawing.units = unitNamesFor(base.control.unitSystem);
  const char* unit = drawing.units.settlement;
  drawing.title = displayText(base.control.title[0].view());
  const TimeQuantity* quantity = timeQuantity ? &results.timeQuantities[*timeQuantity] : nullptr;
  drawing.settlementTitle = quantity ? timeQuantityTitle(*quantity, drawing.units)
                                     : std::string("Settlement (") + unit + ")";
  const std::string what = quantity ? timeQuantityWords(*quantity, drawing.units) : "settlement";
  auto itemTitle = [&drawing, &base](const StudyVariable& variable) {
    const std::string itemUnitText = itemUnit(variable, drawing.units);
    const std::string name = itemDeckName(base, variable);
    const std::string item = name.empty() ? variable.item : variable.item + ", " + name;
    return itemUnitText.empty() ? item : item + " (" + itemUnitText + ")";
  };
  const StudyVariable& first = study.variables[0];
  drawing.xTitle = itemTitle(first);
  drawing.notes = leftOutNotes(statistics, results);

  // The samples of one curve in the order of the swept value; the
  // first-written of equal values first.
  std::size_t longest = 0;  // values in the longest curve
  auto curve = [&results, &longest, timeQuantity](const std::vector<std::uint64_t>& samples,
                                                  std::int32_t position) {
    std::vector<std::uint64_t> order = samples;
    std::stable_sort(order.begin(), order.end(), [&results](std::uint64_t a, std::uint64_t b) {
      return results.value(a, 0) < results.value(b, 0);
    });
    DesignSeries series;
    for (std::uint64_t k : order) {
      series.x.push_back(results.value(k, 0));
      // A left-out sample keeps its place on the curve with NaN for its value, so that it shows as
      // missing instead of being passed over.
      const double value = !ranNormally(results, k) ? kNaN
                           : timeQuantity           ? results.timeValue(k, position, *timeQuantity)
                                                    : results.pointSettlement(k, position);
      series.settlement.push_back(value);
    }
    // Taken before any thinning, so that the note about the dots gives the number of values in the
    // curve and not the number kept.
    longest = std::max(longest, order.size());
    series.dots = order.size() <= kMostDesignDots;
    if (order.size() > kMostDesignValues) {
      // designColumns returns a fresh series, so the choice about dots, made on the full length,
      // has to be carried over.
      const bool dots = series.dots;
      series = designColumns(series.x, series.settlement, kDesignColumns);
      series.dots = dots;
    }
    return series;
  };

  std::vector<std::uint64_t> every(results.sampleCount);
  // Sample numbers, which start at 1.
  std::iota(every.begin(), every.end(), std::uint64_t{1});
  if (swept == 1) {
    drawing.subtitle = "Sweep of " + itemLabel(base, first) + ", " +
                       std::to_string(first.values.size()) + " values; " +
                       samplesText(statistics, results.sampleCount, true);
    drawing.keyHeading = "Settlement points";
    const std::vector<std::int32_t>& chosen = statistics.chosenPoints;
    for (std::size_t r = 0; r < chosen.size(); ++r) {
      // The first point past the limit gathers itself and all later ones into one note by point
      // number, and the loop ends there.
      if (r == static_cast<std::size_t>(kMostDesignCurves)) {
        std::string rest;
        for (std::size_t k = r; k < chosen.size(); ++k) {
          rest += (k > r ? ", " : "") + std::to_string(base.points[chosen[k]].pointNo);
        }
        drawing.notes.push_back("Not drawn, past the " + std::to_string(kMostDesignCurves) +
                                " curves a chart keeps apart: point" +
                                (chosen.size() - r == 1 ? " " : "s ") + rest);
        break;
      }
      DesignSeries series = curve(every, chosen[r]);
      series.label = "point " + std::to_string(base.points[chosen[r]].pointNo);
      series.colour = kCategoricalColours[r];
      drawing.series.push_back(std::move(series));
    }
  } else {
    const StudyVariable& second = study.variables[1];
    // The point the engineer named first, or else the largest mean (the
    // first of the points chosen by default).
    const bool named = !study.points.empty() && !statistics.chosenPoints.empty();
    const std::int32_t position =
        named ? statistics.chosenPoints.front() : largestMeanPoint(statistics);
    // largestMeanPoint gives 0 when no mean is finite, and positions start at 1.
    if (position == 0) return std::nullopt;
    drawing.subtitle = "Sweep of " + itemLabel(base, first) + ", " +
                       std::to_string(first.values.size()) + " values, and " +
                       itemLabel(base, second) + ", " + std::to_string(second.values.size()) +
                       " values: " + what + " of " + pointText(base, position) +
                       (named ? ", the first point named" : ", the largest mean");
    drawing.keyHeading = itemTitle(second);
    // The distinct values of the second variable in rising order. unique removes only neighbours
    // that are equal, so the sort has to come first.
    std::vector<float> levels;
    for (std::uint64_t k : every) levels.push_back(results.value(k, 1));
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // These are indices into the sorted levels, so when there are too many curves the smallest and
    // the largest level still have theirs.
    const std::vector<std::size_t> picked = evenlyPicked(levels.size(), kMostDesignCurves);
    if (picked.size() < levels.size()) {
      drawing.notes.push_back("Curves for " + std::to_string(picked.size()) + " of the " +
                              std::to_string(levels.size()) + " values of " + second.item +
                              ", spread from the smallest to the largest");
    }
    for (std::size_t r = 0; r < picked.size(); ++r) {
      const float level = levels[picked[r]];
      std::vector<std::uint64_t> samples;
      for (std::uint64_t k : every) {
        if (results.value(k, 1) == level) samples.push_back(k);
      }
      DesignSeries series = curve(samples, position);
      series.label = studyValueText(level);
      // An ordered set of values: a sequential map from dark to light,
      // short of viridis' pale yellow, which does not read on white.
      const double t = picked.size() > 1
                           ? 0.85 * static_cast<double>(r) / static_cast<double>(picked.size() - 1)
                           : 0.0;
      // Three curves get t = 0, 0.425 and 0.85; a single curve gets 0, which avoids dividing by
      // zero.
      series.colour = viridis(t);
      drawing.series.push_back(std::move(series));
    }
  }
  if (longest > kMostDesignDots) {
    drawing.notes.push_back(std::to_string(longest) +
                            " values a curve lie closer than a dot is wide: the curves are drawn "
                            "without a dot at each value");
  }
  // Curves that coincide hide one another: say so rather than let the key
  // promise lines the chart does not show apart.
  std::size_t hidden = 0;
  // Each curve is compared only with those before it, and the search stops at the first match, so
  // of three that are alike two count as hidden.
  for (std::size_t r = 1; r < drawing.series.size(); ++r) {
    for (std::size_t q = 0; q < r; ++q) {
      if (drawing.series[q].settlement == drawing.series[r].settlement &&
          drawing.series[q].x == drawing.series[r].x) {
        ++hidden;
        break;
      }
    }
  }
  if (hidden > 0) {
    drawing.notes.push_back(std::to_string(hidden) + " of the " +
                            std::to_string(drawing.series.size()) +
                            " curves lie exactly on another and are hidden by it");
  }

  // The x range starts inside out, so that the first x sets both ends; if no curve has a point,
  // xLow stays infinite and nothing is returned. The settlement range starts at 0 and so always
  // holds zero.
  double xLow = std::numeric_limits<double>::infinity();
  double xHigh = -xLow;
  double low = 0.0;
  double high = 0.0;
  for (const DesignSeries& series : drawing.series) {
    for (std::size_t k = 0; k < series.x.size(); ++k) {
      xLow = std::min(xLow, series.x[k]);
      xHigh = std::max(xHigh, series.x[k]);
      // The x of a gap has already widened the axis; only its settlement is passed over.
      if (!std::isfinite(series.settlement[k])) continue;
      low = std::min(low, series.settlement[k]);
      high = std::max(high, series.settlement[k]);
    }
  }
  if (!std::isfinite(xLow)) return std::nullopt;
  if (xHigh > xLow) {
    const double pad = 0.03 * (xHigh - xLow);
    drawing.xAxis = {xLow - pad, xHigh + pad};
  } else {
    // A single swept value of 20 gives an axis from 18 to 22, and a value of 0 one from -1 to 1.
    const double half = xLow != 0.0 ? 0.1 * std::fabs(xLow) : 1.0;
    drawing.xAxis = {xLow - half, xLow + half};
  }

  // A limit up to the chart's own height above its top still reads against
  // the curves; one further would flatten them.
  const double reach = std::max(high - low, 0.0);
  double top = high;
  const std::vector<float> noLimits;
  // The study's limits are settlements, so a chart of a time result takes none.
  for (float limit : quantity ? noLimits : study.limits) {
    const std::string value = withUnit(studyValueText(limit), unit);
    // With curves from 0 to 50 a limit of 90 is drawn and raises the top, while one of 120 goes
    // into the notes. The comparison is with high and not with the rising top, so one limit cannot
    // make room for the next.
    if (reach > 0.0 && limit <= high + reach) {
      drawing.limits.push_back({limit, "limit " + value});
      top = std::max(top, static_cast<double>(limit));
    } else {
      drawing.notes.push_back("Limit " + value + ", far above every settlement, not drawn");
    }
  }
  const double span = top - low;
  if (!(span > 0.0)) {
    drawing.settlementAxis = {0.0, 1.0};
  } else {
    // Zero stays the foot of the axis unless a settlement is negative. A top of 100 gives 0 to
    // 106; together with a low of -50 the span is 150 and the axis runs from -59 to 109.
    drawing.settlementAxis = {low < 0.0 ? low - 0.06 * span : 0.0, top + 0.06 * span};
  }
  return drawing;
}

}  // namespace fsa
