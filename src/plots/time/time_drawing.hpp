/// \brief Everything the time-settlement picture shows, worked out before
/// anything is drawn: one curve per settlement point, the largest in colour,
/// the end of construction, the start of secondary compression, the removal
/// of a surcharge and the t90 of the slowest point settling appreciably.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"
#include "plots/canvas/colour_maps.hpp"
#include "plots/canvas/picture_text.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// Most curves drawn in a colour of their own; the rest are grey.
inline constexpr int kTimeColouredCurves = 8;

/// The settlement of one point against time.
struct TimeCurve {
  int32_t position = 0;  ///< 1..NP
  int32_t pointNo = 0;   ///< as given in the deck
  /// At the last time, or the point's total when that is not a number.
  double finalSettlement = 0.0;
  /// The final primary settlement: the report's total, or with a removal
  /// that of the permanent loads alone. Secondary compression has no final.
  double finalPrimary = 0.0;
  std::vector<double> settlement;  ///< in or mm, at each time of the drawing
  /// 1 for the largest final primary settlement, up to kTimeColouredCurves;
  /// 0 grey.
  int32_t rank = 0;
  Rgb colour{};
  /// A grey curve that carries the t90 mark: drawn darker, over the other
  /// grey ones, so that the dot sits on a line one can follow.
  bool marked = false;
  std::string label;  ///< the point's number, written at the curve's end
  /// The key's row: "point 7", its final primary settlement "3.085" and its
  /// settlement at the last time "3.512".
  std::string keyText;
  std::string keyFinal;
  std::string keyLast;
};

/// A time marked by a vertical line across the frame.
struct TimeLine {
  double time = 0.0;
  std::string label;  ///< written above the frame at the line
};

/// The t90 of the slowest of the points settling at least a quarter of the
/// largest final primary settlement, on the curve of its point.
struct T90Mark {
  TimeLine line;
  int32_t position = 0;
  int32_t pointNo = 0;
  double settlement = 0.0;  ///< the curve's value at t90, where the dot goes
};

struct TimeDrawing {
  UnitNames units{};
  std::string title;            ///< the deck's first title line
  std::string subtitle;         ///< what the curves stand for
  std::string timeTitle;        ///< "Time (days)"
  std::string settlementTitle;  ///< "Settlement (in)"

  /// The abscissae of every curve, all above zero: the computation's dense
  /// times for drawing, so that a curve bends where the settlement does
  /// rather than at the times listed.
  std::vector<double> times;
  /// The time axis, logarithmic, from the first time to the last.
  AxisRange timeAxis;
  std::vector<double> timeTicks;  ///< labelled ticks, inside timeAxis
  std::vector<std::string> timeTickLabels;
  /// The settlement axis, drawn downwards: `low` (0, or the largest heave)
  /// at the top, `high` below the largest settlement.
  AxisRange settlementAxis;

  /// In the order drawn: the grey curves first, in point order but the
  /// marked one last, then the coloured ones from the smallest to the
  /// largest, which is drawn last.
  std::vector<TimeCurve> curves;
  int32_t greyCount = 0;
  std::string greyKey;  ///< what the grey curves are; empty when there are none
  std::vector<std::string> keyHeading;
  /// The heads of the key's two columns of values: "final primary" and "at
  /// 2000 days"; empty with the heading.
  std::array<std::string, 2> keyColumns;

  /// When the last load is on (a surcharge included).
  std::optional<TimeLine> construction;
  /// Where secondary compression starts, one line per time at which a
  /// layer's starts (the layers named), earliest first.
  std::vector<TimeLine> creep;
  std::optional<TimeLine> removal;  ///< the surcharge taken off
  std::optional<T90Mark> t90;
  /// What the frame cannot show: marks beyond the time axis, values that
  /// are not numbers.
  std::vector<std::string> notes;
};

/// Whether the curves carry settlement beyond primary consolidation: some
/// point's secondary compression is above zero at some time; for a history
/// that does not keep it apart, some point settles at some time more than
/// its final primary settlement, the run's total, which only secondary
/// compression adds to.
bool showsSecondaryCompression(const ProblemData& data, const TimeSettlement& history);

/// The picture of `history`, computed for the deck of `data`; `secondary`
/// says that the settlement includes secondary compression.
TimeDrawing timeDrawing(const ProblemData& data, const TimeSettlement& history, bool secondary);

/// Labelled ticks for a logarithmic time axis from low to high (both above
/// zero): every decade, or every other one and so on when there are more
/// than ten; 1, 2 and 5 times the decades over less than three decades;
/// every whole multiple over less than one. Labels without an exponent
/// from 0.0001 to below a million ("0.01", "300", "20000"), "1e+06" beyond.
void logTimeTicks(double low, double high, std::vector<double>& values,
                  std::vector<std::string>& labels);

}  // namespace fsa
