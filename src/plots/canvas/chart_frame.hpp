/// \brief The layout the charts of a study and of the settlement with time
/// share: their text heights, the frame they plot in with its axes' ranges,
/// the rows of labels above it and the notes under it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

/// Character heights, as multiples of PLplot's default.
inline constexpr double kChartTitleScale = 0.95;
inline constexpr double kChartTextScale = 0.8;
inline constexpr double kChartKeyScale = 0.62;
inline constexpr double kChartLabelScale = 0.7;

/// The frame in fractions of the page: its bottom rises by a line for each
/// note under the horizontal axis; its right edge is each chart's own, as
/// the room it leaves for a key or labels differs.
inline constexpr double kChartFrameLeft = 0.085;
inline constexpr double kChartFrameTop = 0.80;
inline constexpr double kChartFrameBottom = 0.125;
inline constexpr double kChartNotePitch = 0.027;

/// The rows of labels of marked values above the frame.
inline constexpr double kChartMarkRowGap = 0.022;
inline constexpr double kChartMarkRowPitch = 0.034;

/// The rows of a key beside the frame.
inline constexpr double kChartKeyPitch = 0.03;

/// The one pen the curves' own colours are loaded into, each just before it
/// is used: what is drawn keeps the colour it was drawn with.
inline constexpr Pen kPenChartCurve = kPenFirstCategory;

/// A frame with linear axes, in fractions of the page. A range whose low
/// end is above its high end runs the other way (settlement growing down
/// the page); a logarithmic axis is the range of the values' logarithms.
struct ChartFrame {
  double left = kChartFrameLeft;
  double right = 1.0;  ///< each chart sets its own
  double bottom = kChartFrameBottom;
  double top = kChartFrameTop;
  AxisRange x;
  AxisRange y;

  /// Page fractions of a value on each axis.
  double pageX(double value) const {
    return left + (value - x.low) / (x.high - x.low) * (right - left);
  }
  double pageY(double value) const {
    return bottom + (value - y.low) / (y.high - y.low) * (top - bottom);
  }
  /// Makes the frame PLplot's viewport and its ranges the window.
  void enter() const;
};

/// The charts' frame with its right edge at `right`, its bottom risen by a
/// line for each of `notes` under the horizontal axis.
ChartFrame chartFrame(double right, std::size_t notes);

/// The page in millimetres and the current character height.
struct PageSize {
  double widthMm = 1.0;
  double heightMm = 1.0;
  double charMm = 1.0;
};

/// The page's size as PLplot has it now.
PageSize pageSize();

/// The notes under the frame in the key's hand, one a line from `left`,
/// the last at `lowest`, `pitch` apart.
void drawNotes(const std::vector<std::string>& notes, double left, double lowest, double pitch);

}  // namespace fsa
