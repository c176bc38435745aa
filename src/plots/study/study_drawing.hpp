/// \brief Everything the pictures of a study show, worked out before anything
/// is drawn: the histogram and distribution of a point's settlement, the
/// rank correlations of the varied items, and the settlement against the
/// swept values of a design sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"
#include "plots/canvas/colour_maps.hpp"
#include "plots/canvas/picture_text.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"
#include "studies/study_statistics.hpp"

namespace fsa {

/// Fewest and most bars of a histogram (fewer only with fewer samples).
inline constexpr int kFewestBins = 10;
inline constexpr int kMostBins = 60;
/// Above this many distinct settlements the distribution is drawn through
/// its values at evenly spaced settlements rather than step by step.
inline constexpr int kMostDistributionSteps = 600;
/// Most curves of a design chart; the rest are named in a note.
inline constexpr int kMostDesignCurves = 8;
/// A design curve of up to this many values marks each with a dot; more
/// lie closer than a dot is wide and make a band, so the line goes alone.
inline constexpr std::size_t kMostDesignDots = 250;
/// A design curve of more values than this is drawn through the first,
/// lowest, highest and last of them in each of kDesignColumns columns of
/// its span: finer than the picture's pixels, so the same line, and a few
/// thousand points however long the sweep.
inline constexpr std::size_t kMostDesignValues = 2000;
inline constexpr std::size_t kDesignColumns = 1000;

/// Samples with a settlement in [from, to); the last bar also holds `to`.
struct HistogramBin {
  double from = 0.0;
  double to = 0.0;
  std::uint64_t count = 0;
};

/// What a vertical line of the histogram stands for.
enum class MarkKind : std::uint8_t { mean, percentile, limit };

/// A settlement marked by a line across the frame, labelled above it.
struct SettlementMark {
  MarkKind kind = MarkKind::mean;
  double value = 0.0;
  std::string label;  ///< "mean", "5 %", "P(s > 1.5 in) = 23.4 %"
};

/// What the sample drawn beside a key line stands for.
enum class KeySample : std::uint8_t { none, bars, distribution, mean, percentile, limit };

struct KeyLine {
  KeySample sample = KeySample::none;
  std::string text;
};

/// The settlement of one point over the samples that ended normally.
struct HistogramDrawing {
  UnitNames units{};
  std::string title;            ///< the deck's first title line
  std::string subtitle;         ///< method, samples and point
  std::string settlementTitle;  ///< "Settlement (in)"
  std::string countTitle;       ///< left axis
  std::string shareTitle;       ///< right axis
  std::int32_t position = 0;    ///< 1..NP
  std::int32_t pointNo = 0;

  /// Covering the smallest to the largest settlement, in order, their
  /// counts adding up to the samples drawn; one bar round the value when
  /// every sample settled the same.
  std::vector<HistogramBin> bins;
  std::uint64_t sampleCount = 0;  ///< drawn: the normal samples of finite settlement
  /// The empirical distribution: the share of samples at or below each
  /// settlement, from 0 at the left end of the axis to 1 at the right.
  std::vector<double> distributionX;
  std::vector<double> distributionShare;

  AxisRange settlementAxis;
  AxisRange countAxis;  ///< from 0, a little above the tallest bar
  /// The share axis on the right, from 0 to as far above 1 as the count
  /// axis reaches above the tallest bar.
  AxisRange shareAxis;

  /// The mean and the 5, 50 and 95 % settlements, then the limits the
  /// axis reaches, in the study's order.
  std::vector<SettlementMark> marks;
  std::vector<KeyLine> key;
  /// Samples left out, limits beyond the axis.
  std::vector<std::string> notes;
};

/// One varied item of the tornado chart.
struct TornadoBar {
  std::string item;   ///< the study file's item text
  std::string label;  ///< the item with the deck's name of its entry (itemLabel)
  /// Spearman's rank correlation; none where the item or the settlement
  /// did not vary, written as such rather than drawn as a bar of zero.
  std::optional<double> correlation;
  std::string valueText;  ///< "+0.82", "-0.35" or why there is none
  /// Within ±2/√n of zero: a rank correlation that n samples of
  /// independent values would reach by chance about one time in twenty,
  /// drawn grey.
  bool withinBand = false;
};

struct TornadoDrawing {
  std::string title;
  std::string subtitle;
  std::string axisTitle;
  std::int32_t position = 0;  ///< the point with the largest mean
  std::int32_t pointNo = 0;
  /// Largest magnitude first (at the top), then the items without one,
  /// each group in the study file's order where they tie.
  std::vector<TornadoBar> bars;
  /// 2/√n for the n samples the correlations are taken over, the band
  /// drawn round zero; its key line.
  double band = 0.0;
  std::string bandText;
  std::vector<std::string> notes;
};

/// One curve of a design chart: settlement against the swept value.
struct DesignSeries {
  std::string label;  ///< in the key: "point 7", or the second item's value
  Rgb colour{};
  /// In order of the swept value; a sample left out is a settlement that
  /// is not a number, where the curve breaks. Past kMostDesignValues only
  /// the values that shape the line (designColumns).
  std::vector<double> x;
  std::vector<double> settlement;
  bool dots = true;  ///< each value marked: at most kMostDesignDots of them
};

/// A settlement limit across a design chart.
struct DesignLimit {
  double value = 0.0;
  std::string label;  ///< "limit 1.5 in"
};

struct DesignDrawing {
  UnitNames units{};
  std::string title;
  std::string subtitle;
  std::string xTitle;           ///< the first swept item and its unit
  std::string settlementTitle;  ///< "Settlement (in)"
  std::string keyHeading;       ///< what the curves stand for
  AxisRange xAxis;
  /// From zero, or the largest heave, to above the largest settlement and
  /// the limits it reaches.
  AxisRange settlementAxis;
  std::vector<DesignSeries> series;
  std::vector<DesignLimit> limits;
  std::vector<std::string> notes;
};

/// The bars of a histogram of `sorted` (ascending, finite): a
/// Freedman-Diaconis width, the count bounded to kFewestBins..kMostBins and
/// to the sample count, the edges from the smallest to the largest value.
std::vector<HistogramBin> histogramBins(const std::vector<double>& sorted);

/// A share as a percentage with the decimals that keep it from reading as
/// 0 or 100 when it is neither: "0 %", "23.4 %", "0.12 %", "99.95 %".
std::string percentText(double share);

/// A value of the study file (a limit, a swept value) as written there:
/// the shortest text that reads back as the same float ("1.5", "0.375").
std::string studyValueText(float value);

/// The unit of an item's value as the deck writes it ("ksf", "kN/m**3"),
/// empty for a value without one (a plan slope, a strain factor).
std::string itemUnit(const StudyVariable& variable, const UnitNames& units);

/// The name the deck gives the entry an item varies, for a reader who
/// knows the deck by its names: an area's identifier ("PAD1"), a curve's
/// title up to its first separator ("SOFT SILTY CLAY"), a layer by its
/// curve's; empty for a pile group, an item of every entry (`*`) and an
/// entry without a name.
std::string itemDeckName(const ProblemData& base, const StudyVariable& variable);

/// The item as the study file writes it with that name beside it:
/// "area.4.loading (PAD1)", or the item alone where there is no name.
std::string itemLabel(const ProblemData& base, const StudyVariable& variable);

/// What the pictures say of the samples left out: how many the data
/// stopped, how many could not run, and why the first of them ended; none
/// when every sample ran to its end.
std::vector<std::string> leftOutNotes(const StudyStatistics& statistics,
                                      const StudyResults& results);

/// A curve of settlement against the swept value, in order of the value,
/// kept to what can be seen: the span from its first to its last value cut
/// into `columns` equal columns, and in each run of finite settlements
/// within a column its first, lowest, highest and last value, in their
/// order. A settlement that is not a number stays, once for each run of
/// them, where the curve breaks. `x` ascending; nothing is kept without a column.
DesignSeries designColumns(const std::vector<double>& x, const std::vector<double>& settlement,
                           std::size_t columns);

/// The histogram of point `position` (1..NP); none when no sample ended
/// normally with a finite settlement there. With `timeQuantity` (an index
/// into results.timeQuantities), the histogram of that quantity instead:
/// its own statistics marked, no settlement limit, the samples in which
/// the point has none left out and counted in a note.
std::optional<HistogramDrawing> histogramDrawing(const ProblemData& base, const StudyInput& study,
                                                 const StudyResults& results,
                                                 const StudyStatistics& statistics,
                                                 std::int32_t position,
                                                 std::optional<std::size_t> timeQuantity = {});

/// "time to 90 %", "settlement at 365 days": a time quantity in a subtitle.
std::string timeQuantityWords(const TimeQuantity& quantity, const UnitNames& units);
/// "Time to 90 % of the final primary settlement (days)": its axis title.
std::string timeQuantityTitle(const TimeQuantity& quantity, const UnitNames& units);

/// The rank correlations of every variable with the settlement of the
/// point of the largest mean; none without a normal sample.
std::optional<TornadoDrawing> tornadoDrawing(const ProblemData& base, const StudyInput& study,
                                             const StudyResults& results,
                                             const StudyStatistics& statistics);

/// The design chart of a sweep of one or two variables; none for other
/// studies or without a normal sample. One variable: a curve per chosen
/// point. Two: the first variable along x, a curve per value of the second,
/// for the point of the largest mean. With `timeQuantity`, that quantity
/// against the swept value instead (the time to 90 % against a drain
/// spacing), without the settlement limits.
std::optional<DesignDrawing> designDrawing(const ProblemData& base, const StudyInput& study,
                                           const StudyResults& results,
                                           const StudyStatistics& statistics,
                                           std::optional<std::size_t> timeQuantity = {});

}  // namespace fsa
