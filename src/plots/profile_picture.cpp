/*
 * Draws one point's depth profile with PLplot: a heading, a key, a pressure panel, a settlement
 * panel and a column of layer numbers, the last three on one depth scale. drawProfilePicture sets
 * the pens and calls the parts in turn, and each part sets its own viewport and window before it
 * draws. Pen colour, width, line style and character size are PLplot state that carries over from
 * one part to the next, so dashed styles are put back to solid straight after use. Depth reads
 * downward because the windows run from the deepest value at the foot to 0 at the top.
 */
#include "plots/profile_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plots/picture_text.hpp"
#include "plots/plan_drawing.hpp"

namespace fsa {

namespace {

constexpr double kTitleScale = 0.95;
constexpr double kTextScale = 0.78;
constexpr double kKeyScale = 0.7;

/// The panels side by side, and the column of layer numbers at the right,
/// in fractions of the page.
constexpr double kTop = 0.79;
// Shared with kTop by both panels and the layer column, so that a depth stands at the same height
// in all three.
constexpr double kBottom = 0.04;
constexpr double kPressureLeft = 0.12;
constexpr double kPressureRight = 0.53;
constexpr double kSettlementLeft = 0.59;
constexpr double kSettlementRight = 0.85;
constexpr double kLayersRight = 0.97;

/// A value range with a little room beyond the data, always holding zero.
struct Range {
  double low = 0.0;
  double high = 0.0;
};

// Both ends start at 0, so zero stays in the range whatever the values. Room of 5 % is added
// above, and below only when something is negative: values from 0 to 200 give 0 to 210. With no
// finite value, or with zeros alone, the range is 0 to 1, so a window never has zero width.
Range rangeOf(std::initializer_list<const std::vector<double>*> series) {
  Range range;
  for (const std::vector<double>* values : series) {
    for (double v : *values) {
      if (!std::isfinite(v)) continue;
      range.low = std::min(range.low, v);
      range.high = std::max(range.high, v);
    }
  }
  const double span = range.high - range.low;
  if (!(span > 0.0)) return {0.0, 1.0};
  if (range.low < 0.0) range.low -= 0.05 * span;
  range.high += 0.05 * span;
  return range;
}

std::string withUnit(const char* quantity, const char* unit) {
  return std::string(quantity) + " (" + unit + ")";
}

std::string lengthText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

/// A line through the points, broken where a value is not finite.
void polyline(const std::vector<PLFLT>& xs, const std::vector<PLFLT>& ys) {
  // Each pass skips to the next finite pair and extends the run up to the first bad one. A run of
  // a single point is dropped, as a line needs two.
  std::size_t begin = 0;
  while (begin < xs.size()) {
    while (begin < xs.size() && !(std::isfinite(xs[begin]) && std::isfinite(ys[begin]))) ++begin;
    std::size_t end = begin;
    while (end < xs.size() && std::isfinite(xs[end]) && std::isfinite(ys[end])) ++end;
    if (end - begin >= 2) plline(static_cast<PLINT>(end - begin), &xs[begin], &ys[begin]);
    begin = end;
  }
}

/// A 1-2-5 tick interval that puts at most five labels on a range, so that
/// the numbers of a narrow panel do not run into each other.
double tickInterval(const Range& range) {
  // For a range of 0 to 210, rough is 42 and step is 10; 10 and 20 are too small, so the interval
  // is 50. The range must have a positive width for the logarithm, which rangeOf sees to.
  const double rough = (range.high - range.low) / 5.0;
  double step = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * step >= rough) return factor * step;
  }
  // A fallback for rounding in the logarithm, which could leave ten steps just short of rough.
  return 10.0 * step;
}

void horizontal(double x0, double x1, double depth) {
  PLFLT xs[2] = {x0, x1};
  PLFLT ys[2] = {depth, depth};
  plline(2, xs, ys);
}

/// The layer boundaries across a panel: thin dashed grey lines.
void layerBoundaries(const ProfileDrawing& profile, const Range& range) {
  plcol0(kPenGrey);
  plwidth(1.0);
  pllsty(2);
  for (const LayerBand& layer : profile.layers) horizontal(range.low, range.high, layer.bottom);
  pllsty(1);
}

void drawPressurePanel(const ProfileDrawing& profile) {
  const Range range = rangeOf({&profile.overburden, &profile.stressIncrease});
  plvpor(kPressureLeft, kPressureRight, kBottom, kTop);
  plwind(range.low, range.high, profile.deepest, 0.0);
  // Drawn first, so that the curves lie over the boundaries.
  layerBoundaries(profile, range);

  // Overburden at the sublayer centres; the stress increase, an average
  // over each sublayer, as steps.
  std::vector<PLFLT> xs, ys;
  for (std::size_t j = 0; j < profile.overburden.size(); ++j) {
    xs.push_back(profile.overburden[j]);
    ys.push_back(0.5 * (profile.sublayerTop[j] + profile.sublayerBottom[j]));
  }
  plcol0(kPenBlack);
  plwidth(2.5);
  polyline(xs, ys);
  xs.clear();
  ys.clear();
  // Two points at the same x make the vertical piece of a sublayer; the move to the next
  // sublayer's x at their common depth makes the step.
  for (std::size_t j = 0; j < profile.stressIncrease.size(); ++j) {
    xs.push_back(profile.stressIncrease[j]);
    ys.push_back(profile.sublayerTop[j]);
    xs.push_back(profile.stressIncrease[j]);
    ys.push_back(profile.sublayerBottom[j]);
  }
  plcol0(kPenRed);
  plwidth(2.5);
  polyline(xs, ys);

  plcol0(kPenBlack);
  plwidth(1.0);
  // The m puts the pressure numbers along the top edge, under the panel's title; the n puts the
  // depth numbers at the left.
  plbox("bcmstf", tickInterval(range), 0, "bcnstv", 0.0, 0);
  const std::string pressure = withUnit("(a) Pressure", profile.units.pressure);
  plmtex("t", 3.0, 0.5, 0.5, pressure.c_str());
  const std::string depth = withUnit("Depth", profile.units.length);
  plmtex("l", 4.2, 0.5, 0.5, depth.c_str());
}

void drawSettlementPanel(const ProfileDrawing& profile) {
  const Range range = rangeOf({&profile.accumulated});
  plvpor(kSettlementLeft, kSettlementRight, kBottom, kTop);
  plwind(range.low, range.high, profile.deepest, 0.0);
  layerBoundaries(profile, range);

  if (profile.countedFrom > 0.0) {
    plcol0(kPenBlue);
    plwidth(1.5);
    pllsty(3);
    horizontal(range.low, range.high, profile.countedFrom);
    pllsty(1);
  }

  std::vector<PLFLT> xs(profile.accumulated.begin(), profile.accumulated.end());
  std::vector<PLFLT> ys(profile.accumulationDepth.begin(), profile.accumulationDepth.end());
  plcol0(kPenBlue);
  plwidth(2.5);
  polyline(xs, ys);

  plcol0(kPenBlack);
  plwidth(1.0);
  // The vertical options have neither n nor m: the depth numbers stand at the pressure panel,
  // which has the same depth scale.
  plbox("bcmstf", tickInterval(range), 0, "bcst", 0.0, 0);
  const std::string settlement = withUnit("(b) Settlement", profile.units.settlement);
  plmtex("t", 3.0, 0.5, 0.5, settlement.c_str());
}

/// The key of the pressure panel's lines, above the panels: a short piece
/// of each line and its meaning.
void drawKey(const ProfileDrawing& profile) {
  // A unit window over the whole page makes coordinates fractions of the page, so kPressureLeft
  // lines the samples up with the panel's left edge.
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plschr(0.0, kKeyScale);
  struct Entry {
    Pen pen;
    double y;
    const char* text;
  };
  const Entry entries[] = {
      {kPenBlack, 0.908, "overburden pressure at the centre of each sublayer"},
      {kPenRed, 0.891, "average stress increase of each sublayer"},
      {kPenBlue, 0.874, "settlement of the sublayers below the depth, added from the bottom up"},
  };
  for (const Entry& entry : entries) {
    PLFLT xs[2] = {kPressureLeft, kPressureLeft + 0.05};
    PLFLT ys[2] = {entry.y, entry.y};
    plcol0(entry.pen);
    plwidth(2.5);
    plline(2, xs, ys);
    plcol0(kPenBlack);
    plptex(kPressureLeft + 0.065, entry.y, 1.0, 0.0, 0.0, entry.text);
  }
  // Same condition, pen, width and style as the line in drawSettlementPanel; change the two
  // together.
  if (profile.countedFrom > 0.0) {
    PLFLT xs[2] = {kPressureLeft, kPressureLeft + 0.05};
    PLFLT ys[2] = {0.857, 0.857};
    plcol0(kPenBlue);
    plwidth(1.5);
    pllsty(3);
    plline(2, xs, ys);
    pllsty(1);
    plcol0(kPenBlack);
    plptex(kPressureLeft + 0.065, 0.857, 1.0, 0.0, 0.0,
           "top of the first sublayer counted below the point");
  }
}

/// The layer numbers in a column right of the panels, each in the middle of
/// its layer, with the boundaries drawn across.
void drawLayerColumn(const ProfileDrawing& profile) {
  // Starts where the settlement panel ends, so the boundaries run on without a gap.
  plvpor(kSettlementRight, kLayersRight, kBottom, kTop);
  plwind(0.0, 1.0, profile.deepest, 0.0);
  plcol0(kPenGrey);
  plwidth(1.0);
  for (const LayerBand& layer : profile.layers) horizontal(0.0, 1.0, layer.bottom);
  plcol0(kPenBlack);
  for (const LayerBand& layer : profile.layers) {
    // A layer of no thickness has no room for a number; the negated test also passes over NaN
    // depths.
    if (!(layer.bottom > layer.top)) continue;
    const std::string text = "layer " + std::to_string(layer.layer);
    plptex(0.5, 0.5 * (layer.top + std::min(layer.bottom, profile.deepest)), 1.0, 0.0, 0.5,
           text.c_str());
  }
  plwidth(1.0);
  plbox("bc", 0.0, 0, "bc", 0.0, 0);
}

}  // namespace

void drawProfilePicture(const ProfileDrawing& profile) {
  setPens();

  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kPenBlack);
  char heading[200];
  // snprintf cuts a heading that is too long for the buffer instead of writing past it.
  std::snprintf(heading, sizeof heading, "Point %d (no. %d) at x = %s, y = %s %s", profile.position,
                profile.pointNo, lengthText(profile.x).c_str(), lengthText(profile.y).c_str(),
                profile.units.length);
  plschr(0.0, kTitleScale);
  plptex(0.5, 0.975, 1.0, 0.0, 0.5, heading);
  std::string total = "Total settlement " + settlementText(profile.totalSettlement);
  if (std::isfinite(profile.totalSettlement)) total += std::string(" ") + profile.units.settlement;
  if (profile.countedFrom > 0.0) {
    total += ", counted from layer " + std::to_string(profile.firstLayer) + " (below " +
             lengthText(profile.countedFrom) + " " + profile.units.length + ")";
  } else {
    total += ", counted from the ground surface";
  }
  plschr(0.0, kTextScale);
  plptex(0.5, 0.953, 1.0, 0.0, 0.5, total.c_str());
  plschr(0.0, kKeyScale);
  writeText(0.5, 0.933, 0.5, profile.title);
  drawKey(profile);

  // drawKey leaves the smaller key size set, so the text size has to be restored before the
  // panels.
  plschr(0.0, kTextScale);
  drawPressurePanel(profile);
  plschr(0.0, kTextScale);
  drawSettlementPanel(profile);
  plschr(0.0, kTextScale);
  drawLayerColumn(profile);
}

}  // namespace fsa
