/*
 * Lays out a chart's frame and writes the notes under it through PLplot's current viewport and
 * text settings.
 */
#include "plots/canvas/chart_frame.hpp"

#include <plplot/plplot.h>

namespace fsa {

void ChartFrame::enter() const {
  plvpor(left, right, bottom, top);
  plwind(x.low, x.high, y.low, y.high);
}

ChartFrame chartFrame(double right, std::size_t notes) {
  ChartFrame frame;
  frame.right = right;
  // Two notes raise the bottom from 0.125 to 0.179.
  frame.bottom = kChartFrameBottom + kChartNotePitch * static_cast<double>(notes);
  return frame;
}

PageSize pageSize() {
  PLFLT sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  plgspa(&sx0, &sx1, &sy0, &sy1);
  PLFLT defaultHeight = 0, charMm = 0;
  plgchr(&defaultHeight, &charMm);
  return {sx1 - sx0, sy1 - sy0, charMm};
}

void drawNotes(const std::vector<std::string>& notes, double left, double lowest, double pitch) {
  // The viewport stays the whole page afterwards, so enter the frame again before plotting more
  // data.
  onPage();
  plschr(0.0, kChartKeyScale);
  plcol0(kPenBlack);
  // The first note is highest: three at pitch 0.027 start 0.054 above `lowest`.
  double y = lowest + pitch * (static_cast<double>(notes.size()) - 1.0);
  for (const std::string& note : notes) {
    writeText(left, y, 0.0, note);
    y -= pitch;
  }
}

}  // namespace fsa
