/// \brief Text and colours shared by the pictures: the pen slots of PLplot's
/// colour map 0, text sizes in world units, axis ranges and ticks, labels on
/// a white ground and kept apart, and deck text and settlements as every
/// picture writes them.
#pragma once

#include <plplot/plplot.h>

#include <string>
#include <string_view>
#include <vector>

#include "plots/canvas/colour_maps.hpp"

namespace fsa {

/// Pens of colour map 0.
enum Pen : PLINT {
  kPenWhite = 0,  ///< also the background
  kPenBlack = 1,
  kPenDarkGrey = 2,
  kPenGrey = 3,
  kPenLightGrey = 4,
  kPenBlue = 5,
  kPenRed = 6,
  kPenFirstCategory = 7,  ///< 7..11, the angular distortion categories in order
  kPenGreen = 12,
  kPenOrange = 13,
};

/// Loads the pens above into colour map 0.
void setPens();

/// Sets a pen of colour map 0 to a colour.
void setPen(Pen pen, Rgb colour);

/// A closed range of values on an axis.
struct AxisRange {
  double low = 0.0;
  double high = 1.0;
};

/// A box in world coordinates.
struct WorldBox {
  double x0 = 0.0;
  double x1 = 0.0;
  double y0 = 0.0;
  double y1 = 0.0;

  bool overlaps(const WorldBox& other) const {
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
  bool inside(const WorldBox& other) const {
    return x0 >= other.x0 && x1 <= other.x1 && y0 >= other.y0 && y1 <= other.y1;
  }
};

/// The box of a line of text centred on (x, y): `charMm` high with
/// `marginMm` round it, at `perMmX` and `perMmY` world units per
/// millimetre of the page.
WorldBox textBox(double x, double y, const std::string& text, double charMm, double marginMm,
                 double perMmX, double perMmY);

/// Sizes of text in the world coordinates of the current viewport and
/// window, from the current character height.
class WorldText {
 public:
  WorldText();

  /// World units per millimetre of the page, along x and along y.
  double perMmX() const { return perMmX_; }
  double perMmY() const { return perMmY_; }
  /// The character height, in millimetres.
  double charMm() const { return charMm_; }
  /// The box of a line of text centred on (x, y), with a small margin.
  WorldBox boxAround(double x, double y, const std::string& text) const;
  /// Half the width and half the height of that box.
  double halfWidth(const std::string& text) const;
  double halfHeight() const;

 private:
  double perMmX_ = 1.0;
  double perMmY_ = 1.0;
  double charMm_ = 1.0;
};

/// Width of a line of text in character heights, a little generous (the
/// advance widths of the sans-serif font the cairo devices use).
double textWidth(const std::string& text);

/// A settlement as Table 7 of the report prints it: three decimals, without
/// the field's leading blanks ("3.085", "-0.012", "0.000"). A value beyond
/// the reach of the table's eight columns, where the table prints
/// asterisks, in scientific notation with four significant digits
/// ("1.235e+04"); "NaN", "Inf" or "-Inf" as the table prints them.
std::string settlementLabel(float value);

/// The ticks of one axis and their labels.
struct AxisTicks {
  double step = 0.0;  ///< between ticks; PLplot draws its ticks at its multiples
  std::vector<double> values;
  /// Empty for a tick near an end whose label would reach past the axis.
  std::vector<std::string> labels;
  /// How each label stands to its tick along a horizontal axis: 0.5
  /// centred; at the ends of the axis 0 (from the tick on) or 1 (up to the
  /// tick), so that no label reaches past its axis into its neighbour's.
  std::vector<double> justification;
  /// Width of the widest label in character heights of the axis (its
  /// labels' size included), for the room an axis title must leave beside
  /// labels written across a vertical axis.
  double widestLabel = 0.0;
  /// The labels' height as a share of the axis' character height: below 1
  /// only where labels of full size would leave fewer than kFewestTickLabels
  /// ticks labelled (a narrow panel).
  double labelScale = 1.0;
};

/// Labelled ticks an axis carries at least, where its length allows: with
/// fewer an engineer cannot read a value off it between its ends.
inline constexpr int kFewestTickLabels = 4;

/// The number of ticks that carry a label.
int labelledTicks(const AxisTicks& ticks);

/// Ticks on a 1-2-5 step for an axis from `low` to `high`, `lengthMm` long,
/// whose labels are `charMm` high: the finest step at which the labels fit,
/// side by side along the axis with a gap and inside its ends (`along`, a
/// horizontal axis) or one
/// above the other (a vertical axis with its labels written across). The
/// labels carry the decimals the step needs (zero is "0"); where that takes
/// more than five decimals or more than six digits before the point, they
/// are written in scientific notation ("2.5e-06") so that they stay short.
/// Where that leaves fewer than kFewestTickLabels labels, the labels are
/// made smaller, down to six tenths of the height, until that many fit.
AxisTicks axisTicks(double low, double high, double lengthMm, double charMm, bool along);

/// Sets the character height to the size of an axis' tick labels for as
/// long as it lives, and back to what it was after.
class TickLabelSize {
 public:
  explicit TickLabelSize(const AxisTicks& ticks);
  ~TickLabelSize();
  TickLabelSize(const TickLabelSize&) = delete;
  TickLabelSize& operator=(const TickLabelSize&) = delete;

 private:
  double scale_ = 1.0;
};

/// Text as PLplot writes it literally: its escape character '#' doubled.
std::string literalText(const std::string& text);

/// plptex of literal text: at (x, y), horizontal, `just` 0 left-aligned,
/// 0.5 centred, 1 right-aligned.
void writeText(double x, double y, double just, const std::string& text);

/// Writes text centred on (x, y) on a white box with a thin grey border.
void labelOnWhite(const WorldText& sizes, double x, double y, const std::string& text);

/// The same on a box already worked out (one that a placement kept clear).
void labelOnWhite(const WorldBox& box, double x, double y, const std::string& text);

/// Fills a box with a pen.
void fillBox(const WorldBox& box, Pen fill);

/// Draws the border of a box with a pen of the given width.
void outlineBox(const WorldBox& box, Pen pen, double width);

/// The whole page as the viewport, with a window of 0..1 both ways.
void onPage();

/// A straight line from (x0, y0) to (x1, y1) in the current window.
void segment(double x0, double y0, double x1, double y1);

/// A line through the points, broken where a value is not finite.
void brokenLine(const std::vector<PLFLT>& xs, const std::vector<PLFLT>& ys);

/// A filled dot of `radiusMm` in the current window, drawn as a polygon of
/// `sides`, with a white ring `ringMm` wide that keeps it apart from the
/// lines under it.
void ringedDot(const WorldText& sizes, double x, double y, double radiusMm, double ringMm,
               int sides, Pen pen);

/// Deck text (a title, an identifier) as the pictures write it: without
/// its leading and trailing blanks, control characters as blanks, and bytes
/// that are not UTF-8 read as Latin-1.
std::string displayText(std::string_view text);

/// A settlement as the pictures write it: three significant digits, without
/// an exponent down to 0.001; "n/a" when it is not a finite number.
std::string settlementText(double value);

/// Centres for labels at least `pitch` apart between low and high, in the
/// order of their wanted centres: each moved off its own only as far as the
/// labels below push it up or the high end pushes it back down; squeezed to
/// an equal pitch when they do not fit between the ends. Returned in the
/// order of `wanted`.
std::vector<double> spreadApart(const std::vector<double>& wanted, double pitch, double low,
                                double high);

}  // namespace fsa
