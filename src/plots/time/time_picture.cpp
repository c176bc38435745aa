#include "plots/time/time_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "plots/canvas/chart_frame.hpp"
#include "plots/canvas/picture_target.hpp"
#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

constexpr double kSubtitleWidth = 0.96;  ///< the most of the page's width the subtitle takes

/// The charts' frame (its bottom rising by a line for each note written
/// under the time axis) with its right edge here.
constexpr double kFrameRight = 0.68;

/// The column of the curves' point numbers right of the frame, and the key
/// beyond it.
constexpr double kEndLabelX = kFrameRight + 0.018;
constexpr double kKeyLeft = 0.755;
constexpr double kKeyRight = 0.99;
constexpr double kKeyFinalRight = 0.9;  ///< the right edge of the final primary column

/// The labels of the marked times take rows above the frame; its top comes
/// down by a row for each row beyond the first two.
constexpr int kMarkRowsAboveFrame = 2;

constexpr double kDotMm = 1.4;

/// PLplot's line style of the start of secondary compression: long dashes,
/// apart from the short ones of the t90.
constexpr PLINT kCreepStyle = 3;

/// The frame's horizontal axis is the logarithm of the time; its vertical
/// axis runs from no settlement at the top down to the most.
void useColour(const TimeCurve& curve) {
  setPen(kPenChartCurve, curve.colour);
  plcol0(kPenChartCurve);
}

struct TimeTickLabel {
  double at = 0.0;    ///< along the axis, 0..1
  double just = 0.5;  ///< how the label stands to its tick
  std::string text;
};

/// The time labels that fit side by side, the decades first: on a log axis
/// the 2 and the 5 crowd towards the next decade up, and near an end of a
/// short axis a label can come close to its neighbour.
std::vector<TimeTickLabel> timeTickLabels(const TimeDrawing& drawing, const ChartFrame& frame,
                                          double widthMm, double charMm) {
  struct Candidate {
    TimeTickLabel label;
    double fromMm = 0.0;
    double toMm = 0.0;
    bool decade = false;
  };
  std::vector<Candidate> candidates;
  for (std::size_t k = 0; k < drawing.timeTicks.size(); ++k) {
    const double t = drawing.timeTicks[k];
    Candidate c;
    c.label.at = (std::log10(t) - frame.x.low) / (frame.x.high - frame.x.low);
    // A label at an end of the axis is written inside it, clear of the
    // settlement labels and of the curves' numbers.
    c.label.just = c.label.at < 0.01 ? 0.0 : c.label.at > 0.99 ? 1.0 : 0.5;
    c.label.text = drawing.timeTickLabels[k];
    const double w = textWidth(c.label.text) * charMm;
    c.fromMm = c.label.at * widthMm - c.label.just * w;
    c.toMm = c.fromMm + w;
    const double mantissa = t / std::pow(10.0, std::floor(std::log10(t) + 1e-9));
    c.decade = std::fabs(mantissa - 1.0) < 1e-6;
    candidates.push_back(std::move(c));
  }
  std::stable_partition(candidates.begin(), candidates.end(),
                        [](const Candidate& c) { return c.decade; });
  const double gapMm = 0.8 * charMm;
  std::vector<Candidate> kept;
  for (const Candidate& c : candidates) {
    if (std::all_of(kept.begin(), kept.end(), [&](const Candidate& other) {
          return c.toMm + gapMm <= other.fromMm || other.toMm + gapMm <= c.fromMm;
        })) {
      kept.push_back(c);
    }
  }
  std::vector<TimeTickLabel> labels;
  for (const Candidate& c : kept) labels.push_back(c.label);
  return labels;
}

/// The frame with the logarithmic time ticks and the settlement ticks, a
/// light grid at the labelled values, and the labels and titles of both axes.
void drawAxes(const TimeDrawing& drawing, const ChartFrame& frame) {
  frame.enter();
  const PageSize page = pageSize();
  const double heightMm = (frame.top - frame.bottom) * page.heightMm;
  const AxisRange& s = drawing.settlementAxis;
  const AxisTicks ticks = axisTicks(s.low, s.high, heightMm, page.charMm, false);

  plcol0(kPenLightGrey);
  plwidth(0.6);
  for (double t : drawing.timeTicks) {
    segment(std::log10(t), s.low, std::log10(t), s.high);
  }
  for (double v : ticks.values) segment(frame.x.low, v, frame.x.high, v);

  plcol0(kPenBlack);
  plwidth(1.0);
  plbox("bclst", 0.0, 0, "bcst", ticks.step, 0);
  const double widthMm = (frame.right - frame.left) * page.widthMm;
  for (const TimeTickLabel& label : timeTickLabels(drawing, frame, widthMm, page.charMm)) {
    plmtex("b", 1.4, label.at, label.just, literalText(label.text).c_str());
  }
  {
    const TickLabelSize labelSize(ticks);
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
      const double at = (s.high - ticks.values[k]) / (s.high - s.low);
      plmtex("lv", 0.6, at, 1.0, literalText(ticks.labels[k]).c_str());
    }
  }
  plmtex("b", 3.0, 0.5, 0.5, literalText(drawing.timeTitle).c_str());
  plmtex("l", 0.6 + ticks.widestLabel + 1.0, 0.5, 0.5,
         literalText(drawing.settlementTitle).c_str());
}

/// The curves, in the drawing's order: the grey ones thin beneath, the
/// coloured ones over them.
void drawCurves(const TimeDrawing& drawing, const ChartFrame& frame) {
  frame.enter();
  std::vector<PLFLT> xs;
  for (double t : drawing.times) xs.push_back(std::log10(t));
  for (const TimeCurve& curve : drawing.curves) {
    if (curve.marked) {
      plcol0(kPenDarkGrey);
      plwidth(1.6);
    } else if (curve.rank == 0) {
      plcol0(kPenGrey);
      plwidth(0.8);
    } else {
      useColour(curve);
      plwidth(2.6);
    }
    brokenLine(xs, curve.settlement);
  }
}

/// The vertical lines of the marked times, and the t90 dot on its curve.
void drawMarkLines(const TimeDrawing& drawing, const ChartFrame& frame) {
  frame.enter();
  const AxisRange& s = drawing.settlementAxis;
  if (drawing.construction) {
    plcol0(kPenDarkGrey);
    plwidth(1.4);
    const double x = std::log10(drawing.construction->time);
    segment(x, s.low, x, s.high);
  }
  for (const TimeLine& creep : drawing.creep) {
    plcol0(kPenGrey);
    plwidth(1.0);
    pllsty(kCreepStyle);
    const double x = std::log10(creep.time);
    segment(x, s.low, x, s.high);
    pllsty(1);
  }
  if (drawing.removal) {
    plcol0(kPenBlack);
    plwidth(2.0);
    const double x = std::log10(drawing.removal->time);
    segment(x, s.low, x, s.high);
  }
  if (drawing.t90) {
    plcol0(kPenBlack);
    plwidth(1.4);
    pllsty(2);
    const double x = std::log10(drawing.t90->line.time);
    segment(x, s.low, x, s.high);
    pllsty(1);
    const WorldText sizes;
    const auto curve =
        std::find_if(drawing.curves.begin(), drawing.curves.end(),
                     [&](const TimeCurve& c) { return c.position == drawing.t90->position; });
    if (curve != drawing.curves.end() && curve->rank > 0) {
      setPen(kPenChartCurve, curve->colour);
      ringedDot(sizes, x, drawing.t90->settlement, kDotMm, 0.5, 24, kPenChartCurve);
    } else {
      ringedDot(sizes, x, drawing.t90->settlement, kDotMm, 0.5, 24, kPenBlack);
    }
  }
}

/// A label of a marked time above the frame: its line, where it is centred
/// across the page and its row, 0 nearest the frame.
struct MarkLabel {
  const TimeLine* line = nullptr;
  double x = 0.0;
  int row = 0;
};

/// The labels of the marked times, each centred on its line as far as the
/// page allows, in the first row where it overlaps none placed before it:
/// the t90, the removal, the end of construction, then where creep starts.
std::vector<MarkLabel> placeMarkLabels(const TimeDrawing& drawing, const ChartFrame& frame) {
  onPage();
  plschr(0.0, kChartLabelScale);
  const WorldText sizes;
  std::vector<MarkLabel> placed;
  std::vector<WorldBox> taken;
  auto place = [&](const TimeLine& line) {
    const double half = sizes.halfWidth(line.label);
    const double x =
        std::clamp(frame.pageX(std::log10(line.time)), frame.left + half, kKeyRight - half);
    for (int row = 0;; ++row) {
      const WorldBox box = sizes.boxAround(x, row * kChartMarkRowPitch, line.label);
      if (std::none_of(taken.begin(), taken.end(),
                       [&box](const WorldBox& other) { return box.overlaps(other); })) {
        taken.push_back(box);
        placed.push_back({&line, x, row});
        return;
      }
    }
  };
  if (drawing.t90) place(drawing.t90->line);
  if (drawing.removal) place(*drawing.removal);
  if (drawing.construction) place(*drawing.construction);
  for (const TimeLine& creep : drawing.creep) place(creep);
  return placed;
}

/// The rows the labels take.
int markRows(const std::vector<MarkLabel>& labels) {
  int rows = 0;
  for (const MarkLabel& label : labels) rows = std::max(rows, label.row + 1);
  return rows;
}

/// The labels of the marked times above the frame, with a short stroke from
/// each down to its line at the frame.
void drawMarkLabels(const std::vector<MarkLabel>& labels, const ChartFrame& frame) {
  onPage();
  plschr(0.0, kChartLabelScale);
  const WorldText sizes;
  const double firstRow = frame.top + kChartMarkRowGap;
  std::vector<WorldBox> boxes;
  // The strokes first, so that a label in a higher row covers the stroke
  // of the one below it rather than the stroke crossing the label.
  for (const MarkLabel& label : labels) {
    const WorldBox box =
        sizes.boxAround(label.x, firstRow + label.row * kChartMarkRowPitch, label.line->label);
    boxes.push_back(box);
    plcol0(kPenGrey);
    plwidth(0.8);
    const double at = frame.pageX(std::log10(label.line->time));
    segment(at, frame.top, std::clamp(at, box.x0, box.x1), box.y0);
  }
  for (std::size_t k = 0; k < labels.size(); ++k) {
    labelOnWhite(boxes[k], labels[k].x, 0.5 * (boxes[k].y0 + boxes[k].y1), labels[k].line->label);
  }
}

/// The point number of each coloured curve right of the frame, level with
/// the curve's end as far as the labels leave room, with a leader when moved.
void drawEndLabels(const TimeDrawing& drawing, const ChartFrame& frame) {
  onPage();
  plschr(0.0, kChartLabelScale);
  const WorldText sizes;
  std::vector<const TimeCurve*> labelled;
  std::vector<double> ends;
  for (const TimeCurve& curve : drawing.curves) {
    if (curve.rank == 0 && !curve.marked) continue;
    double last = curve.finalSettlement;
    for (auto v = curve.settlement.rbegin(); v != curve.settlement.rend(); ++v) {
      if (std::isfinite(*v)) {
        last = *v;
        break;
      }
    }
    if (!std::isfinite(last)) continue;
    labelled.push_back(&curve);
    ends.push_back(frame.pageY(last));
  }
  const double pitch = 2.0 * sizes.halfHeight();
  const std::vector<double> at =
      spreadApart(ends, pitch, frame.bottom + 0.5 * pitch, frame.top - 0.5 * pitch);
  for (std::size_t k = 0; k < labelled.size(); ++k) {
    if (labelled[k]->marked) {
      plcol0(kPenDarkGrey);
    } else {
      useColour(*labelled[k]);
    }
    plwidth(1.0);
    segment(frame.right, ends[k], kEndLabelX - 0.004, at[k]);
    writeText(kEndLabelX, at[k] - 0.35 * sizes.halfHeight(), 0.0, labelled[k]->label);
  }
}

/// The key right of the frame: the coloured points from the largest down,
/// what grey stands for, and the marks.
void drawKey(const TimeDrawing& drawing, const ChartFrame& frame) {
  onPage();
  plschr(0.0, kChartKeyScale);
  const WorldText sizes;
  const double textX = kKeyLeft + 0.04;
  double y = frame.top - 0.5 * kChartKeyPitch;
  auto nextRow = [&y] { y -= kChartKeyPitch; };
  plcol0(kPenBlack);
  for (const std::string& line : drawing.keyHeading) {
    writeText(kKeyLeft, y, 0.0, line);
    nextRow();
  }
  // Two columns of values, right-aligned under their heads: the final
  // primary settlement and the settlement at the last time.
  // Each head in two lines, at its first space: "final" over "primary".
  if (!drawing.keyHeading.empty()) {
    for (int line = 0; line < 2; ++line) {
      for (std::size_t column = 0; column < 2; ++column) {
        const std::string& head = drawing.keyColumns[column];
        const std::size_t space = std::min(head.find(' '), head.size());
        const std::string part =
            line == 0 ? head.substr(0, space) : (space < head.size() ? head.substr(space + 1) : "");
        writeText(column == 0 ? kKeyFinalRight : kKeyRight, y, 1.0, part);
      }
      y -= 0.7 * kChartKeyPitch;
    }
    y -= 0.3 * kChartKeyPitch;
  }
  // The largest first, as the key reads down.
  for (auto curve = drawing.curves.rbegin(); curve != drawing.curves.rend(); ++curve) {
    if (curve->rank == 0) break;
    useColour(*curve);
    plwidth(2.6);
    segment(kKeyLeft, y, kKeyLeft + 0.03, y);
    plcol0(kPenBlack);
    const double baseline = y - 0.35 * sizes.halfHeight();
    writeText(textX, baseline, 0.0, curve->keyText);
    writeText(kKeyFinalRight, baseline, 1.0, curve->keyFinal);
    writeText(kKeyRight, baseline, 1.0, curve->keyLast);
    nextRow();
  }
  auto entry = [&](const std::string& text, auto sample) {
    sample(kKeyLeft, kKeyLeft + 0.03, y);
    plcol0(kPenBlack);
    writeText(textX, y - 0.35 * sizes.halfHeight(), 0.0, text);
    nextRow();
  };
  if (!drawing.greyKey.empty()) {
    entry(drawing.greyKey, [](double a, double b, double at) {
      plcol0(kPenGrey);
      plwidth(0.8);
      segment(a, at, b, at);
    });
  }
  if (drawing.construction) {
    entry("end of construction", [](double a, double b, double at) {
      plcol0(kPenDarkGrey);
      plwidth(1.4);
      segment(0.5 * (a + b), at - 0.4 * kChartKeyPitch, 0.5 * (a + b), at + 0.4 * kChartKeyPitch);
    });
  }
  if (drawing.removal) {
    entry("surcharge off", [](double a, double b, double at) {
      plcol0(kPenBlack);
      plwidth(2.0);
      segment(0.5 * (a + b), at - 0.4 * kChartKeyPitch, 0.5 * (a + b), at + 0.4 * kChartKeyPitch);
    });
  }
  if (!drawing.creep.empty()) {
    entry("creep starts", [](double a, double b, double at) {
      plcol0(kPenGrey);
      plwidth(1.0);
      pllsty(kCreepStyle);
      segment(0.5 * (a + b), at - 0.4 * kChartKeyPitch, 0.5 * (a + b), at + 0.4 * kChartKeyPitch);
      pllsty(1);
    });
  }
  if (drawing.t90) {
    entry("t90 of the slowest point", [&sizes](double a, double b, double at) {
      plcol0(kPenBlack);
      plwidth(1.4);
      pllsty(2);
      segment(0.5 * (a + b), at - 0.4 * kChartKeyPitch, 0.5 * (a + b), at + 0.4 * kChartKeyPitch);
      pllsty(1);
      ringedDot(sizes, 0.5 * (a + b), at, kDotMm, 0.5, 24, kPenBlack);
    });
    for (const char* line : {"settling at least a quarter", "of the largest"}) {
      y += 0.3 * kChartKeyPitch;
      entry(line, [](double, double, double) {});
    }
  }
}

/// The subtitle, in a smaller hand where it would not fit across the page.
void writeSubtitle(const std::string& subtitle) {
  plschr(0.0, kChartTextScale);
  PLFLT defaultHeight = 0, charMm = 0;
  plgchr(&defaultHeight, &charMm);
  PLFLT sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  plgspa(&sx0, &sx1, &sy0, &sy1);
  const double room = kSubtitleWidth * (sx1 - sx0);
  const double width = textWidth(subtitle) * charMm;
  if (width > room) plschr(0.0, kChartTextScale * room / width);
  writeText(0.5, 0.915, 0.5, subtitle);
  plschr(0.0, kChartTextScale);
}

}  // namespace

void drawTimePicture(const TimeDrawing& drawing) {
  setPens();
  ChartFrame frame = chartFrame(kFrameRight, drawing.notes.size());
  frame.x = {std::log10(drawing.timeAxis.low), std::log10(drawing.timeAxis.high)};
  frame.y = {drawing.settlementAxis.high, drawing.settlementAxis.low};
  const std::vector<MarkLabel> labels = placeMarkLabels(drawing, frame);
  frame.top =
      kChartFrameTop - kChartMarkRowPitch * std::max(0, markRows(labels) - kMarkRowsAboveFrame);

  onPage();
  plcol0(kPenBlack);
  plschr(0.0, kChartTitleScale);
  writeText(0.5, 0.955, 0.5, drawing.title);
  writeSubtitle(drawing.subtitle);

  plschr(0.0, kChartTextScale);
  drawAxes(drawing, frame);
  drawCurves(drawing, frame);
  drawMarkLines(drawing, frame);
  drawMarkLabels(labels, frame);
  drawEndLabels(drawing, frame);
  drawKey(drawing, frame);
  drawNotes(drawing.notes, kChartFrameLeft, 0.02, kChartNotePitch);
}

void drawTimePlot(const ProblemData& data, const TimeSettlement& history,
                  const PictureTarget& target, const std::string& stem) {
  const TimeDrawing drawing = timeDrawing(data, history, showsSecondaryCompression(data, history));
  writePicture(target, stem + "-time", 0, kTimeWidth, kTimeHeight,
               [&drawing] { drawTimePicture(drawing); });
}

void drawTimePlot(const ProblemData& data, const TimeSettlement& history,
                  const std::filesystem::path& folder, const std::string& stem) {
  drawTimePlot(data, history, PictureTarget{folder, nullptr}, stem);
}

}  // namespace fsa
