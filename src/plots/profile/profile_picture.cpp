#include "plots/profile/profile_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

constexpr double kTitleScale = 0.95;
constexpr double kTextScale = 0.78;
constexpr double kKeyScale = 0.6;
constexpr double kLoadScale = 0.6;

/// The three panels side by side, and the column of layer labels at the
/// right, in fractions of the page; the key and notes above them.
constexpr double kTop = 0.745;
constexpr double kBottom = 0.03;
constexpr double kStressLeft = 0.11;
constexpr double kStressRight = 0.33;
constexpr double kPressureLeft = 0.38;
constexpr double kPressureRight = 0.60;
constexpr double kSettlementLeft = 0.65;
constexpr double kSettlementRight = 0.85;
constexpr double kLayersRight = 0.97;

constexpr double kKeyTop = 0.915;
constexpr double kKeyPitch = 0.016;
constexpr double kNotePitch = 0.0145;

/// Size of the sublayer marks, in millimetres of the page.
constexpr double kMarkMm = 1.3;

std::string withUnit(const char* quantity, const char* unit) {
  return std::string(quantity) + " (" + unit + ")";
}

std::string lengthText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

void horizontal(double x0, double x1, double depth) {
  PLFLT xs[2] = {x0, x1};
  PLFLT ys[2] = {depth, depth};
  plline(2, xs, ys);
}

/// Millimetres of the current viewport, across and down, and the current
/// character height.
struct ViewportSize {
  double widthMm = 1.0;
  double heightMm = 1.0;
  double charMm = 1.0;
};

ViewportSize viewportSize() {
  PLFLT sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  plgspa(&sx0, &sx1, &sy0, &sy1);
  PLFLT vx0 = 0, vx1 = 0, vy0 = 0, vy1 = 0;
  plgvpd(&vx0, &vx1, &vy0, &vy1);
  PLFLT defaultHeight = 0, height = 0;
  plgchr(&defaultHeight, &height);
  return {(vx1 - vx0) * (sx1 - sx0), (vy1 - vy0) * (sy1 - sy0), height};
}

/// A panel's frame with ticks, the value labels written above it, and its
/// title in two lines above them (a panel is too narrow for one).
void panelFrame(const AxisRange& range, const std::string& title, const std::string& quantity) {
  const ViewportSize size = viewportSize();
  const AxisTicks ticks = axisTicks(range.low, range.high, size.widthMm, size.charMm, true);
  plcol0(kPenBlack);
  plwidth(1.0);
  plbox("bcst", ticks.step, 0, "bcst", 0.0, 0);
  {
    const TickLabelSize labelSize(ticks);
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
      const double at = (ticks.values[k] - range.low) / (range.high - range.low);
      plmtex("t", 0.8, at, ticks.justification[k], literalText(ticks.labels[k]).c_str());
    }
  }
  plmtex("t", 3.7, 0.5, 0.5, literalText(title).c_str());
  plmtex("t", 2.3, 0.5, 0.5, literalText(quantity).c_str());
}

/// The depth labels left of the first panel, and the depth title beyond
/// the widest of them.
void depthAxis(const ProfileDrawing& profile) {
  const ViewportSize size = viewportSize();
  const AxisTicks ticks = axisTicks(0.0, profile.deepest, size.heightMm, size.charMm, false);
  plcol0(kPenBlack);
  plbox("", 0.0, 0, "bst", ticks.step, 0);
  {
    const TickLabelSize labelSize(ticks);
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
      const double at = 1.0 - ticks.values[k] / profile.deepest;
      plmtex("lv", 0.6, at, 1.0, literalText(ticks.labels[k]).c_str());
    }
  }
  const std::string depth = withUnit("Depth", profile.units.length);
  plmtex("l", 0.6 + ticks.widestLabel + 1.0, 0.5, 0.5, depth.c_str());
}

/// The layer boundaries across a panel: thin dashed grey lines.
void layerBoundaries(const ProfileDrawing& profile, const AxisRange& range) {
  plcol0(kPenGrey);
  plwidth(1.0);
  pllsty(2);
  for (const LayerBand& layer : profile.layers) horizontal(range.low, range.high, layer.bottom);
  pllsty(1);
}

void fillPolygon(Pen pen, std::initializer_list<std::pair<double, double>> corners) {
  std::vector<PLFLT> xs, ys;
  for (const auto& [x, y] : corners) {
    xs.push_back(x);
    ys.push_back(y);
  }
  plcol0(pen);
  plfill(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
}

/// ▲ (`up`) or ▽ on the page centred on (x, y), sized in page
/// millimetres, whichever way the window's y runs (depth grows downwards,
/// the key's page fractions upwards).
void triangleMark(const WorldText& sizes, double x, double y, bool up, Pen pen) {
  const double w = kMarkMm * std::fabs(sizes.perMmX());
  const double h = kMarkMm * sizes.perMmY() * (up ? 1.0 : -1.0);
  fillPolygon(pen, {{x - w, y - h}, {x + w, y - h}, {x, y + h}});
}

/// The mark of a load level: ▶ from x at height y. Returns its width.
double levelMark(const WorldText& sizes, double x, double y) {
  const double w = 2.0 * kMarkMm * std::fabs(sizes.perMmX());
  const double h = kMarkMm * std::fabs(sizes.perMmY());
  fillPolygon(kPenDarkGrey, {{x, y - h}, {x, y + h}, {x + w, y}});
  return w;
}

void crossMark(const WorldText& sizes, double x, double y, Pen pen) {
  const double w = kMarkMm * std::fabs(sizes.perMmX());
  const double h = kMarkMm * std::fabs(sizes.perMmY());
  plcol0(pen);
  plwidth(2.0);
  PLFLT xs[2] = {x - w, x + w};
  PLFLT ys[2] = {y - h, y + h};
  plline(2, xs, ys);
  PLFLT ys2[2] = {y + h, y - h};
  plline(2, xs, ys2);
}

/// Whether the stress increase of a sublayer between the two depths
/// reaches beyond `x`.
bool curveReaches(const ProfileDrawing& profile, double top, double bottom, double x) {
  for (std::size_t j = 0; j < profile.stressIncrease.size(); ++j) {
    if (profile.sublayerBottom[j] > top && profile.sublayerTop[j] < bottom &&
        profile.stressIncrease[j] > x) {
      return true;
    }
  }
  return false;
}

/// The stress increase, an average over each sublayer, as steps; the load
/// levels as marks on the left edge with their labels at the right.
void drawStressPanel(const ProfileDrawing& profile) {
  const AxisRange& range = profile.stressAxis;
  plvpor(kStressLeft, kStressRight, kBottom, kTop);
  plwind(range.low, range.high, profile.deepest, 0.0);
  layerBoundaries(profile, range);

  std::vector<PLFLT> xs, ys;
  for (std::size_t j = 0; j < profile.stressIncrease.size(); ++j) {
    xs.push_back(profile.stressIncrease[j]);
    ys.push_back(profile.sublayerTop[j]);
    xs.push_back(profile.stressIncrease[j]);
    ys.push_back(profile.sublayerBottom[j]);
  }
  plcol0(kPenRed);
  plwidth(2.5);
  brokenLine(xs, ys);

  plschr(0.0, kLoadScale);
  const WorldText sizes;
  // A stress increase that is not a number leaves a gap in the steps: a
  // cross on the axis says why.
  for (std::size_t j = 0; j < profile.stressIncrease.size(); ++j) {
    if (std::isfinite(profile.stressIncrease[j])) continue;
    crossMark(sizes, range.low + 3.0 * kMarkMm * std::fabs(sizes.perMmX()),
              0.5 * (profile.sublayerTop[j] + profile.sublayerBottom[j]), kPenRed);
  }
  const double span = range.high - range.low;
  for (const LoadLevel& level : profile.loadLevels) {
    plcol0(kPenDarkGrey);
    plwidth(1.0);
    pllsty(3);
    horizontal(range.low, range.high, level.depth);
    pllsty(1);
    const double w = levelMark(sizes, range.low, level.depth);
    if (level.label.empty()) continue;
    const std::string& label =
        2.0 * sizes.halfWidth(level.label) < 0.96 * span ? level.label : level.shortLabel;
    // On the side the stress curve leaves free beside the label: the right
    // as a rule, since above a load the increase is small.
    const double half = sizes.halfWidth(label);
    const double rightX = std::max(range.high - 0.02 * span - half, range.low + half);
    const double leftX = std::min(range.low + w + 0.02 * span + half, rightX);
    const double x = curveReaches(profile, level.labelDepth - 2.0 * sizes.halfHeight(),
                                  level.labelDepth + 2.0 * sizes.halfHeight(), rightX - half)
                         ? leftX
                         : rightX;
    if (std::fabs(level.labelDepth - level.depth) > 2.0 * sizes.halfHeight()) {
      // Pushed down clear of the label above: a leader back to the level.
      plcol0(kPenGrey);
      plwidth(0.8);
      PLFLT lx[2] = {x - half, range.low + w};
      PLFLT ly[2] = {level.labelDepth, level.depth};
      plline(2, lx, ly);
    }
    labelOnWhite(sizes, x, level.labelDepth, label);
  }
  plschr(0.0, kTextScale);

  panelFrame(range, "(a) Stress increase", withUnit("\u0394p", profile.units.pressure));
  depthAxis(profile);
}

/// The overburden and the final pressure at the sublayer centres, with the
/// sublayers whose final pressure lies off their curve marked on it.
void drawPressurePanel(const ProfileDrawing& profile) {
  const AxisRange& range = profile.pressureAxis;
  plvpor(kPressureLeft, kPressureRight, kBottom, kTop);
  plwind(range.low, range.high, profile.deepest, 0.0);
  layerBoundaries(profile, range);

  std::vector<PLFLT> xs, ys, finals;
  for (std::size_t j = 0; j < profile.overburden.size(); ++j) {
    xs.push_back(profile.overburden[j]);
    finals.push_back(profile.finalPressure[j]);
    ys.push_back(0.5 * (profile.sublayerTop[j] + profile.sublayerBottom[j]));
  }
  plcol0(kPenBlack);
  plwidth(2.5);
  brokenLine(xs, ys);
  plcol0(kPenGreen);
  plwidth(2.0);
  brokenLine(finals, ys);

  const WorldText sizes;
  for (std::size_t j = 0; j < profile.marks.size(); ++j) {
    if (!std::isfinite(finals[j])) continue;
    if (profile.marks[j] == SublayerMark::aboveCurve) {
      triangleMark(sizes, finals[j], ys[j], true, kPenOrange);
    } else if (profile.marks[j] == SublayerMark::belowCurve) {
      triangleMark(sizes, finals[j], ys[j], false, kPenBlue);
    }
  }
  panelFrame(range, "(b) Pressure", withUnit("p0, p0 + \u0394p", profile.units.pressure));
}

/// The settlement added from the bottom up: solid where it holds every
/// sublayer below, dashed above a sublayer whose settlement is not a
/// number, which carries a cross.
void drawSettlementPanel(const ProfileDrawing& profile) {
  const AxisRange& range = profile.settlementAxis;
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

  std::vector<PLFLT> solidX, solidY, dashedX, dashedY;
  for (std::size_t j = 0; j < profile.accumulated.size(); ++j) {
    const double depth = profile.accumulationDepth[j];
    if (depth >= profile.incompleteAbove) {
      solidX.push_back(profile.accumulated[j]);
      solidY.push_back(depth);
    }
    if (depth <= profile.incompleteAbove) {
      dashedX.push_back(profile.accumulated[j]);
      dashedY.push_back(depth);
    }
  }
  plcol0(kPenBlue);
  plwidth(2.5);
  brokenLine(solidX, solidY);
  if (profile.incompleteAbove > 0.0) {
    pllsty(2);
    brokenLine(dashedX, dashedY);
    pllsty(1);
    const WorldText sizes;
    for (std::size_t j = 0; j < profile.marks.size(); ++j) {
      if (profile.marks[j] != SublayerMark::notANumber) continue;
      const double centre = 0.5 * (profile.sublayerTop[j] + profile.sublayerBottom[j]);
      crossMark(sizes, profile.accumulated[j + 1], centre, kPenRed);
    }
  }
  panelFrame(range, "(c) Settlement", withUnit("", profile.units.settlement).substr(1));
}

/// The layer labels in a column right of the panels, with the boundaries
/// drawn across.
void drawLayerColumn(const ProfileDrawing& profile) {
  plvpor(kSettlementRight, kLayersRight, kBottom, kTop);
  plwind(0.0, 1.0, profile.deepest, 0.0);
  plcol0(kPenGrey);
  plwidth(1.0);
  for (const LayerBand& layer : profile.layers) horizontal(0.0, 1.0, layer.bottom);
  plcol0(kPenBlack);
  for (const LayerLabel& label : profile.layerLabels) writeText(0.5, label.depth, 0.5, label.text);
  plwidth(1.0);
  plbox("bc", 0.0, 0, "bc", 0.0, 0);
}

/// One entry of the key: a sample drawn by `sample` in a box of the page
/// from x to x + 0.04 at height y, then the text.
template <typename Sample>
void keyEntry(double x, double y, const char* text, const Sample& sample) {
  sample(x, x + 0.04, y);
  plcol0(kPenBlack);
  writeText(x + 0.05, y, 0.0, text);
}

void keyLine(double x0, double x1, double y, Pen pen, double width, PLINT style) {
  plcol0(pen);
  plwidth(width);
  pllsty(style);
  horizontal(x0, x1, y);
  pllsty(1);
}

/// The text in lines no wider than `width`, broken between words.
std::vector<std::string> wrapped(const WorldText& sizes, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string word = text.substr(at, space == std::string::npos ? space : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && 2.0 * sizes.halfWidth(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

/// The key, in two columns above the panels, of the lines and the marks
/// this profile has; then the notes. Draws in page fractions.
void drawKeyAndNotes(const ProfileDrawing& profile) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plschr(0.0, kKeyScale);
  const WorldText sizes;
  int row = 0;
  auto next = [&row](double& x, double& y) {
    x = row % 2 == 0 ? kStressLeft : kPressureRight;
    y = kKeyTop - kKeyPitch * (row / 2);
    ++row;
  };
  double x = 0.0, y = 0.0;
  next(x, y);
  keyEntry(x, y, "\u0394p, average stress increase",
           [](double a, double b, double at) { keyLine(a, b, at, kPenRed, 2.5, 1); });
  next(x, y);
  keyEntry(x, y, "p0, overburden pressure",
           [](double a, double b, double at) { keyLine(a, b, at, kPenBlack, 2.5, 1); });
  next(x, y);
  keyEntry(x, y, "settlement of the sublayers below",
           [](double a, double b, double at) { keyLine(a, b, at, kPenBlue, 2.5, 1); });
  next(x, y);
  keyEntry(x, y, "p0 + \u0394p, final pressure",
           [](double a, double b, double at) { keyLine(a, b, at, kPenGreen, 2.0, 1); });
  if (!profile.loadLevels.empty()) {
    next(x, y);
    keyEntry(x, y, "depth of the loads acting here", [&sizes](double a, double b, double at) {
      keyLine(a, b, at, kPenDarkGrey, 1.0, 3);
      levelMark(sizes, a, at);
    });
  }
  if (profile.countedFrom > 0.0) {
    next(x, y);
    keyEntry(x, y, "top of the first counted sublayer",
             [](double a, double b, double at) { keyLine(a, b, at, kPenBlue, 1.5, 3); });
  }
  if (profile.aboveCurveCount > 0) {
    next(x, y);
    keyEntry(x, y, "final pressure above the curve", [&sizes](double a, double b, double at) {
      triangleMark(sizes, 0.5 * (a + b), at, true, kPenOrange);
    });
  }
  if (profile.belowCurveCount > 0) {
    next(x, y);
    keyEntry(x, y, "final pressure below the curve", [&sizes](double a, double b, double at) {
      triangleMark(sizes, 0.5 * (a + b), at, false, kPenBlue);
    });
  }
  const bool stressNotANumber =
      std::any_of(profile.stressIncrease.begin(), profile.stressIncrease.end(),
                  [](double value) { return !std::isfinite(value); });
  if (profile.notANumberCount > 0 || stressNotANumber) {
    next(x, y);
    keyEntry(x, y, "value not a number", [&sizes](double a, double b, double at) {
      keyLine(a, b, at, kPenBlue, 2.5, 2);
      crossMark(sizes, 0.5 * (a + b), at, kPenRed);
    });
  }
  double noteY = kKeyTop - kKeyPitch * ((row + 1) / 2) - 0.004;
  plcol0(kPenBlack);
  for (const std::string& note : profile.notes) {
    for (const std::string& line : wrapped(sizes, note, kLayersRight - kStressLeft)) {
      writeText(kStressLeft, noteY, 0.0, line);
      noteY -= kNotePitch;
    }
  }
}

}  // namespace

void drawProfilePicture(const ProfileDrawing& profile) {
  setPens();

  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kPenBlack);
  char heading[200];
  std::snprintf(heading, sizeof heading, "Point %d (no. %d) at x = %s, y = %s %s", profile.position,
                profile.pointNo, lengthText(profile.x).c_str(), lengthText(profile.y).c_str(),
                profile.units.length);
  plschr(0.0, kTitleScale);
  plptex(0.5, 0.975, 1.0, 0.0, 0.5, heading);
  std::string total =
      "Total settlement " + quotedSettlement(profile.totalSettlement, profile.units);
  if (std::isfinite(profile.totalSettlement)) total += std::string(" ") + profile.units.settlement;
  if (profile.countedFrom > 0.0) {
    total += ", counted from layer " + std::to_string(profile.firstLayer) + " (below " +
             lengthText(profile.countedFrom) + " " + profile.units.length + ")";
  } else {
    total += ", counted from the ground surface";
  }
  plschr(0.0, kTextScale);
  writeText(0.5, 0.953, 0.5, total);
  plschr(0.0, kKeyScale);
  writeText(0.5, 0.935, 0.5, profile.title);
  drawKeyAndNotes(profile);

  plschr(0.0, kTextScale);
  drawStressPanel(profile);
  plschr(0.0, kTextScale);
  drawPressurePanel(profile);
  plschr(0.0, kTextScale);
  drawSettlementPanel(profile);
  plschr(0.0, kTextScale);
  drawLayerColumn(profile);
}

}  // namespace fsa
