/*
 * Draws the prepared fit and Asaoka drawings with PLplot calls, and passes each drawing routine as
 * a callback to writePicture. The routines need a page already started, as renderPicture does
 * before it calls its draw function. Pen, width, line style, character size and window are
 * PLplot's own state and persist between calls, so each step sets what it needs and dashed styles
 * are put back to 1. Later calls paint over earlier ones, which fixes the order of the layers.
 */
#include "plots/fit/fit_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plots/canvas/picture_target.hpp"

namespace fsa {

namespace {

// PLplot takes arrays of PLFLT, whose width depends on how the library was built, so the doubles
// are copied rather than passed directly.
std::vector<PLFLT> plain(const std::vector<double>& values) {
  return std::vector<PLFLT>(values.begin(), values.end());
}

/// A series drawn as one line through its finite points.
void line(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<PLFLT> x;
  std::vector<PLFLT> y;
  for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
    // A gap is bridged, not left open: for 1, NaN, 3 the line runs straight from the first point
    // to the third.
    if (!std::isfinite(ys[k])) continue;
    x.push_back(xs[k]);
    y.push_back(ys[k]);
  }
  if (x.size() >= 2) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
}

// Draws one row of the key, in a window running from 0 to 1 both ways: a dot or a short line as
// the sample, then the text. It leaves the pen black and the style continuous, but the width as
// given.
void keyLine(double y, Pen pen, double width, PLINT style, const std::string& text, bool dots) {
  plcol0(pen);
  plwidth(width);
  pllsty(style);
  if (dots) {
    PLFLT x = 0.045;
    PLFLT at = y;
    plssym(0.0, 1.2);
    plpoin(1, &x, &at, 17);
  } else {
    PLFLT x[2] = {0.02, 0.07};
    PLFLT at[2] = {y, y};
    plline(2, x, at);
  }
  pllsty(1);
  plcol0(kPenBlack);
  plptex(0.09, y, 1.0, 0.0, 0.0, literalText(text).c_str());
}

}  // namespace

void drawFitPicture(const FitPlateDrawing& drawing) {
  setPens();
  plschr(0.0, 1.1);
  plvpor(0.1, 0.7, 0.12, 0.9);
  // The high end is passed as the bottom of the window, so settlement grows downwards and the
  // calls below use the values with no change of sign.
  plwind(drawing.timeAxis.low, drawing.timeAxis.high, drawing.settlementAxis.high,
         drawing.settlementAxis.low);
  // The band first, under everything else.
  if (!drawing.bandLow.empty()) {
    std::vector<PLFLT> x;
    std::vector<PLFLT> y;
    // The outline runs forwards along the low edge and back along the high one, so that it
    // encloses the band: for three times L1, L2, L3, H3, H2, H1. Both band series are indexed by
    // curve time and must be as long as curveTimes.
    for (std::size_t k = 0; k < drawing.curveTimes.size(); ++k) {
      if (!std::isfinite(drawing.bandLow[k])) continue;
      x.push_back(drawing.curveTimes[k]);
      y.push_back(drawing.bandLow[k]);
    }
    for (std::size_t k = drawing.curveTimes.size(); k-- > 0;) {
      if (!std::isfinite(drawing.bandHigh[k])) continue;
      x.push_back(drawing.curveTimes[k]);
      y.push_back(drawing.bandHigh[k]);
    }
    plcol0(kPenLightGrey);
    // plfill reports fewer than three points as an error, and renderPicture ends the run on such
    // errors.
    if (x.size() >= 3) plfill(static_cast<PLINT>(x.size()), x.data(), y.data());
  }
  plcol0(kPenBlack);
  plwidth(1.0);
  // Drawn after the band so that the fill does not cover the frame and ticks. The zeros let PLplot
  // choose the tick spacing.
  plbox("bcnst", 0.0, 0, "bcnstv", 0.0, 0);
  plmtex("b", 3.0, 0.5, 0.5, literalText(drawing.timeTitle).c_str());
  plmtex("l", 3.6, 0.5, 0.5, literalText(drawing.settlementTitle).c_str());
  plschr(0.0, 1.4);
  plmtex("t", 1.5, 0.0, 0.0, literalText(drawing.title).c_str());
  plschr(0.0, 1.1);
  if (drawing.removal) {
    plcol0(kPenDarkGrey);
    pllsty(3);
    segment(*drawing.removal, drawing.settlementAxis.low, *drawing.removal,
            drawing.settlementAxis.high);
    pllsty(1);
  }
  // The value can lie beyond the axis, which settlementRange stretches only so far; the key still
  // lists it.
  if (drawing.asaokaUltimate) {
    plcol0(kPenGreen);
    plwidth(1.4);
    pllsty(2);
    segment(drawing.timeAxis.low, *drawing.asaokaUltimate, drawing.timeAxis.high,
            *drawing.asaokaUltimate);
    pllsty(1);
  }
  // Unfitted, fitted, then readings, so that the more important marks lie on top where they meet.
  plcol0(kPenGrey);
  plwidth(1.6);
  line(drawing.curveTimes, drawing.unfitted);
  plcol0(kPenBlue);
  plwidth(2.4);
  line(drawing.curveTimes, drawing.fitted);
  plcol0(kPenRed);
  plssym(0.0, 1.0);
  std::vector<PLFLT> x = plain(drawing.readingTimes);
  std::vector<PLFLT> y = plain(drawing.readings);
  if (!x.empty()) plpoin(static_cast<PLINT>(x.size()), x.data(), y.data(), 17);

  // The key, to the right of the frame.
  plvpor(0.72, 0.99, 0.12, 0.9);
  // A fresh window with y upwards replaces the data's coordinates, so lowering `at` moves down the
  // key.
  plwind(0.0, 1.0, 0.0, 1.0);
  plschr(0.0, 0.8);
  double at = 0.95;
  keyLine(at, kPenRed, 1.0, 1, "readings", true);
  // A row left out takes no room. With all six present they stand at 0.95, 0.89, 0.83, 0.77, 0.71
  // and 0.65, and the first text below at 0.56.
  if (!drawing.fitted.empty()) keyLine(at -= 0.06, kPenBlue, 2.4, 1, "fitted", false);
  if (!drawing.bandLow.empty()) {
    // The band's sample is a filled box centred on the row, which keyLine cannot draw.
    at -= 0.06;
    plcol0(kPenLightGrey);
    PLFLT boxX[4] = {0.02, 0.07, 0.07, 0.02};
    PLFLT boxY[4] = {at - 0.012, at - 0.012, at + 0.012, at + 0.012};
    plfill(4, boxX, boxY);
    plcol0(kPenBlack);
    plptex(0.09, at, 1.0, 0.0, 0.0, "5 to 95 % of the fit");
  }
  if (!drawing.unfitted.empty()) {
    keyLine(at -= 0.06, kPenGrey, 1.6, 1, "unfitted (as given)", false);
  }
  if (drawing.asaokaUltimate) keyLine(at -= 0.06, kPenGreen, 1.4, 2, "Asaoka's final", false);
  if (drawing.removal) keyLine(at -= 0.06, kPenDarkGrey, 1.0, 3, "surcharge off", false);
  at -= 0.04;
  plcol0(kPenBlack);
  for (const std::string& text : drawing.key) {
    plptex(0.02, at -= 0.05, 1.0, 0.0, 0.0, literalText(text).c_str());
  }
}

void drawAsaokaPicture(const AsaokaDrawing& drawing) {
  setPens();
  plschr(0.0, 1.1);
  // Room on the left for tick labels of four or five characters (1.18,
  // 12.25) written across the axis, and the axis title beyond them.
  plvpor(0.17, 0.94, 0.26, 0.9);
  plwind(drawing.axis.low, drawing.axis.high, drawing.axis.low, drawing.axis.high);
  plcol0(kPenBlack);
  plwidth(1.0);
  plbox("bcnst", 0.0, 0, "bcnstv", 0.0, 0);
  plmtex("b", 3.0, 0.5, 0.5, literalText(drawing.axisTitle).c_str());
  plmtex("l", 5.0, 0.5, 0.5, literalText(drawing.otherTitle).c_str());
  plschr(0.0, 1.3);
  plmtex("t", 1.5, 0.0, 0.0, literalText(drawing.title).c_str());
  plschr(0.0, 1.1);
  plcol0(kPenGrey);
  pllsty(2);
  // Both axes have the same range, so the line where S(i) equals S(i-1) runs from corner to
  // corner.
  segment(drawing.axis.low, drawing.axis.low, drawing.axis.high, drawing.axis.high);
  pllsty(1);
  plcol0(kPenBlue);
  plwidth(2.0);
  // The fitted line is worked out at the two ends of the axis. With beta0 2, beta1 0.8 and an axis
  // from 0 to 10 it goes from (0, 2) to (10, 10), where it meets the diagonal.
  segment(drawing.axis.low, drawing.beta0 + drawing.beta1 * drawing.axis.low, drawing.axis.high,
          drawing.beta0 + drawing.beta1 * drawing.axis.high);
  plcol0(kPenRed);
  std::vector<PLFLT> x = plain(drawing.previous);
  std::vector<PLFLT> y = plain(drawing.next);
  if (!x.empty()) plpoin(static_cast<PLINT>(x.size()), x.data(), y.data(), 17);
  // A final outside the axis gets no mark; inside, it sits on the diagonal, with the same value
  // for both coordinates.
  if (drawing.ultimate && *drawing.ultimate >= drawing.axis.low &&
      *drawing.ultimate <= drawing.axis.high) {
    plcol0(kPenGreen);
    PLFLT u = *drawing.ultimate;
    plssym(0.0, 2.0);
    plpoin(1, &u, &u, 4);
  }
  plvpor(0.14, 0.94, 0.02, 0.16);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kPenBlack);
  plschr(0.0, 0.9);
  // Rows at 0.85, 0.55 and 0.25 fit in this strip; asaokaDrawing makes two notes at most.
  double at = 0.85;
  for (const std::string& note : drawing.notes) {
    plptex(0.0, at, 1.0, 0.0, 0.0, literalText(note).c_str());
    at -= 0.3;
  }
}

// For stem "a" and point 3 the name is "a-fit-3". The lambda holds the drawing by reference, so it
// must run before this function returns.
void writeFitPicture(const FitPlateDrawing& drawing, const std::filesystem::path& folder,
                     const std::string& stem) {
  writePicture(folder, stem + "-fit-" + std::to_string(drawing.point), kFitWidth, kFitHeight,
               [&drawing] { drawFitPicture(drawing); });
}

// The different infix keeps this picture apart from the fit picture of the same point and stem.
void writeAsaokaPicture(const AsaokaDrawing& drawing, const std::filesystem::path& folder,
                        const std::string& stem) {
  writePicture(folder, stem + "-asaoka-" + std::to_string(drawing.point), kAsaokaSize, kAsaokaSize,
               [&drawing] { drawAsaokaPicture(drawing); });
}

}  // namespace fsa
