#include "plots/study/study_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plots/canvas/chart_frame.hpp"
#include "plots/canvas/picture_target.hpp"
#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

/// The histogram and the design chart are drawn in the charts' frame, its
/// top coming down when the labels of the marks need more than two rows.
/// The histogram's frame leaves room on its right for the share axis.
constexpr double kHistogramRight = 0.60;
/// The design chart's frame leaves room for the limits' labels.
constexpr double kDesignRight = 0.66;
constexpr double kPageRight = 0.99;

constexpr double kKeyLeft = 0.715;
/// Right of the column of the limits' labels beside the design chart.
constexpr double kDesignKeyLeft = 0.79;
constexpr double kKeySampleWidth = 0.03;

/// The rows of the marks' labels above the frame reach up to below the
/// subtitle.
constexpr double kMarksCeiling = 0.885;

constexpr double kDotMm = 1.1;

/// A line of text on the page at `scale`, smaller where it would be wider
/// than `room` (an item's name can be long); the scale is left as it was.
void writeWithin(double x, double y, double just, double room, double scale,
                 const std::string& text) {
  plschr(0.0, scale);
  const double width = 2.0 * WorldText().halfWidth(text);
  if (width > room) plschr(0.0, scale * room / width);
  writeText(x, y, just, text);
  plschr(0.0, scale);
}

/// A line centred across the page (a subtitle naming two long items).
void writeAcross(double y, double scale, const std::string& text) {
  writeWithin(0.5, y, 0.5, 0.98, scale, text);
}

void drawTitles(const std::string& title, const std::string& subtitle, double titleY,
                double subtitleY) {
  onPage();
  plcol0(kPenBlack);
  writeAcross(titleY, kChartTitleScale, title);
  writeAcross(subtitleY, kChartTextScale, subtitle);
}

/// Ticks for a count: whole numbers only, however short the axis.
AxisTicks countTicks(double high, double lengthMm, double charMm) {
  AxisTicks ticks = axisTicks(0.0, high, lengthMm, charMm, false);
  if (ticks.step >= 1.0) return ticks;
  AxisTicks whole;
  whole.step = 1.0;
  for (int k = 0; k <= static_cast<int>(std::floor(high)); ++k) {
    whole.values.push_back(k);
    whole.labels.push_back(std::to_string(k));
    whole.widestLabel = std::max(whole.widestLabel, textWidth(whole.labels.back()));
  }
  return whole;
}

/// The ticks of a horizontal axis across the frame.
AxisTicks xTicks(const ChartFrame& frame, const PageSize& page) {
  return axisTicks(frame.x.low, frame.x.high, (frame.right - frame.left) * page.widthMm,
                   page.charMm, true);
}

/// The frame's box with the ticks of both axes, a light grid at the
/// labelled values, the labels and the titles; the right edge without
/// ticks when `rightAxis` (another axis goes there).
void drawAxes(const ChartFrame& frame, const AxisTicks& xs, const AxisTicks& ys,
              const std::string& xTitle, const std::string& yTitle, bool rightAxis, bool counts) {
  frame.enter();
  plcol0(kPenLightGrey);
  plwidth(0.6);
  for (double v : xs.values) segment(v, frame.y.low, v, frame.y.high);
  for (double v : ys.values) segment(frame.x.low, v, frame.x.high, v);

  plcol0(kPenBlack);
  plwidth(1.0);
  // A count has no minor ticks: there is nothing between two samples.
  plbox("bcst", xs.step, 0, rightAxis ? (counts ? "bt" : "bst") : (counts ? "bct" : "bcst"),
        ys.step, 0);
  if (rightAxis) plbox("", 0.0, 0, "c", 0.0, 0);
  {
    const TickLabelSize labelSize(xs);
    for (std::size_t k = 0; k < xs.values.size(); ++k) {
      if (xs.labels[k].empty()) continue;
      const double at = (xs.values[k] - frame.x.low) / (frame.x.high - frame.x.low);
      plmtex("b", 1.4, at, xs.justification[k], literalText(xs.labels[k]).c_str());
    }
  }
  {
    const TickLabelSize labelSize(ys);
    for (std::size_t k = 0; k < ys.values.size(); ++k) {
      const double at = (ys.values[k] - frame.y.low) / (frame.y.high - frame.y.low);
      plmtex("lv", 0.6, at, 1.0, literalText(ys.labels[k]).c_str());
    }
  }
  plmtex("b", 3.0, 0.5, 0.5, literalText(xTitle).c_str());
  plmtex("l", 0.6 + ys.widestLabel + 1.0, 0.5, 0.5, literalText(yTitle).c_str());
}

// The histogram.

void markPen(MarkKind kind) {
  switch (kind) {
    case MarkKind::mean:
      // Long dashes: a solid black line would read as a step of the
      // distribution drawn over it.
      plcol0(kPenBlack);
      plwidth(1.6);
      pllsty(4);
      break;
    case MarkKind::percentile:
      plcol0(kPenDarkGrey);
      plwidth(1.4);
      pllsty(2);
      break;
    case MarkKind::limit:
      plcol0(kPenRed);
      plwidth(2.2);
      pllsty(1);
      break;
  }
}

constexpr Rgb kBarEdge = {0.13, 0.40, 0.67};

void barPens() {
  setPen(kPenChartCurve, lightened(kBarEdge, 0.6));
}

/// A mark's label above the frame, with its box relative to the first
/// row's centre line.
struct MarkLabel {
  const SettlementMark* mark = nullptr;
  double x = 0.0;
  int row = 0;
  WorldBox box;
};

/// The labels of the marks, each centred on its line as far as the page
/// allows, in the first row where it overlaps none placed before: the
/// mean and the percentiles first, then the limits.
std::vector<MarkLabel> placeMarkLabels(const HistogramDrawing& drawing, const ChartFrame& frame,
                                       const WorldText& sizes) {
  std::vector<MarkLabel> placed;
  for (const SettlementMark& mark : drawing.marks) {
    const double half = sizes.halfWidth(mark.label);
    MarkLabel label;
    label.mark = &mark;
    label.x = std::clamp(frame.pageX(mark.value), frame.left + half, kPageRight - half);
    for (int row = 0;; ++row) {
      const WorldBox box = sizes.boxAround(label.x, row * kChartMarkRowPitch, mark.label);
      if (std::none_of(placed.begin(), placed.end(),
                       [&box](const MarkLabel& other) { return box.overlaps(other.box); })) {
        label.row = row;
        label.box = box;
        break;
      }
    }
    placed.push_back(label);
  }
  return placed;
}

void drawHistogramKey(const HistogramDrawing& drawing, double top) {
  onPage();
  plschr(0.0, kChartKeyScale);
  const WorldText sizes;
  double y = top - 0.5 * kChartKeyPitch;
  const double a = kKeyLeft;
  const double b = kKeyLeft + kKeySampleWidth;
  const double textX = b + 0.012;
  for (const KeyLine& line : drawing.key) {
    switch (line.sample) {
      case KeySample::none:
        break;
      case KeySample::bars: {
        barPens();
        const WorldBox box{a + 0.004, b - 0.004, y - 0.35 * kChartKeyPitch,
                           y + 0.35 * kChartKeyPitch};
        fillBox(box, kPenChartCurve);
        setPen(kPenChartCurve, kBarEdge);
        outlineBox(box, kPenChartCurve, 0.8);
        break;
      }
      case KeySample::distribution:
        plcol0(kPenBlack);
        plwidth(2.0);
        segment(a, y - 0.3 * kChartKeyPitch, b, y + 0.3 * kChartKeyPitch);
        break;
      case KeySample::mean:
      case KeySample::percentile:
      case KeySample::limit:
        markPen(line.sample == KeySample::mean         ? MarkKind::mean
                : line.sample == KeySample::percentile ? MarkKind::percentile
                                                       : MarkKind::limit);
        segment(0.5 * (a + b), y - 0.4 * kChartKeyPitch, 0.5 * (a + b), y + 0.4 * kChartKeyPitch);
        pllsty(1);
        break;
    }
    plcol0(kPenBlack);
    writeText(textX, y - 0.35 * sizes.halfHeight(), 0.0, line.text);
    y -= kChartKeyPitch;
  }
}

}  // namespace

void drawHistogramPicture(const HistogramDrawing& drawing) {
  setPens();
  ChartFrame frame = chartFrame(kHistogramRight, drawing.notes.size());
  frame.x = drawing.settlementAxis;
  frame.y = drawing.countAxis;
  if (!(frame.y.high > 0.0)) frame.y.high = 1.0;

  // The labels of the marks first: the frame's top makes room for their rows.
  onPage();
  plschr(0.0, kChartLabelScale);
  std::vector<MarkLabel> labels;
  {
    const WorldText sizes;
    labels = placeMarkLabels(drawing, frame, sizes);
    int rows = 1;
    for (const MarkLabel& label : labels) rows = std::max(rows, label.row + 1);
    frame.top = std::min(kChartFrameTop, kMarksCeiling - sizes.halfHeight() - kChartMarkRowGap -
                                             (rows - 1) * kChartMarkRowPitch);
  }

  drawTitles(drawing.title, drawing.subtitle, 0.955, 0.915);
  plschr(0.0, kChartTextScale);
  frame.enter();
  const PageSize page = pageSize();
  const AxisTicks xs = xTicks(frame, page);
  const AxisTicks counts =
      countTicks(frame.y.high, (frame.top - frame.bottom) * page.heightMm, page.charMm);
  drawAxes(frame, xs, counts, drawing.settlementTitle, drawing.countTitle, true, true);

  // The bars, filled light with a darker edge that keeps neighbours apart.
  frame.enter();
  for (const HistogramBin& bin : drawing.bins) {
    if (bin.count == 0) continue;
    const WorldBox box{bin.from, bin.to, 0.0, static_cast<double>(bin.count)};
    barPens();
    fillBox(box, kPenChartCurve);
    setPen(kPenChartCurve, kBarEdge);
    outlineBox(box, kPenChartCurve, 0.8);
  }

  // The marks, under the distribution so that it stays whole.
  for (const SettlementMark& mark : drawing.marks) {
    markPen(mark.kind);
    segment(mark.value, frame.y.low, mark.value, frame.y.high);
  }
  pllsty(1);

  // The distribution on the share axis, and that axis on the right.
  ChartFrame shares = frame;
  shares.y = drawing.shareAxis;
  shares.enter();
  plcol0(kPenBlack);
  plwidth(2.0);
  brokenLine(drawing.distributionX, drawing.distributionShare);
  plwidth(1.0);
  plbox("", 0.0, 0, "cst", 0.2, 0);
  double widest = 0.0;
  for (int k = 0; k <= 5; ++k) {
    const std::string text = std::to_string(20 * k) + " %";
    widest = std::max(widest, textWidth(text));
    plmtex("rv", 0.6, 0.2 * k / shares.y.high, 0.0, literalText(text).c_str());
  }
  plmtex("r", 0.6 + widest + 1.2, 0.5, 0.5, literalText(drawing.shareTitle).c_str());

  // The labels above the frame, with a stroke down to the line each names.
  onPage();
  plschr(0.0, kChartLabelScale);
  const double firstRow = frame.top + kChartMarkRowGap;
  for (const MarkLabel& label : labels) {
    const double at = frame.pageX(label.mark->value);
    const WorldBox box{label.box.x0, label.box.x1, label.box.y0 + firstRow,
                       label.box.y1 + firstRow};
    plcol0(label.mark->kind == MarkKind::limit ? kPenRed : kPenGrey);
    plwidth(0.8);
    segment(at, frame.top, std::clamp(at, box.x0, box.x1), box.y0);
  }
  for (const MarkLabel& label : labels) {
    const WorldBox box{label.box.x0, label.box.x1, label.box.y0 + firstRow,
                       label.box.y1 + firstRow};
    labelOnWhite(box, label.x, 0.5 * (box.y0 + box.y1), label.mark->label);
  }

  drawHistogramKey(drawing, frame.top);
  drawNotes(drawing.notes, kChartFrameLeft, 0.02, kChartNotePitch);
}

// The tornado.

namespace {

/// Pixels of the tornado page: the title above the frame, a row per item,
/// the axis and a line per note below.
constexpr int kTornadoHead = 150;
constexpr int kTornadoFoot = 185;
constexpr int kTornadoRow = 46;
constexpr int kTornadoNote = 27;

/// The frame reaches past -1 and 1 so that the value written at the end of
/// a full bar stays inside it.
constexpr double kTornadoReach = 1.3;
constexpr double kTornadoLeft = 0.27;
constexpr double kTornadoRight = 0.95;

constexpr Rgb kPositiveBar = {0.13, 0.40, 0.67};
constexpr Rgb kNegativeBar = {0.90, 0.47, 0.0};
/// A bar inside the band of chance, and the band itself.
constexpr Rgb kWithinBandBar = {0.62, 0.62, 0.62};
constexpr Rgb kBandFill = {0.90, 0.90, 0.90};

}  // namespace

int tornadoHeight(const TornadoDrawing& drawing) {
  const int rows = std::max<int>(1, static_cast<int>(drawing.bars.size()));
  return std::max(kStudyHeight * 7 / 10, kTornadoHead + kTornadoFoot + rows * kTornadoRow +
                                             static_cast<int>(drawing.notes.size()) * kTornadoNote);
}

void drawTornadoPicture(const TornadoDrawing& drawing) {
  setPens();
  const double height = tornadoHeight(drawing);
  const double notes = static_cast<double>(drawing.notes.size()) * kTornadoNote;
  const int rows = std::max<int>(1, static_cast<int>(drawing.bars.size()));
  ChartFrame frame;
  frame.left = kTornadoLeft;
  frame.right = kTornadoRight;
  frame.top = 1.0 - kTornadoHead / height;
  frame.bottom = (kTornadoFoot + notes) / height;
  frame.x = {-kTornadoReach, kTornadoReach};
  frame.y = {0.0, static_cast<double>(rows)};

  drawTitles(drawing.title, drawing.subtitle, 1.0 - 45.0 / height, 1.0 - 85.0 / height);

  plschr(0.0, kChartTextScale);
  frame.enter();
  plcol0(kPenLightGrey);
  plwidth(0.6);
  for (int k = -4; k <= 4; ++k) segment(0.25 * k, 0.0, 0.25 * k, rows);
  plcol0(kPenBlack);
  plwidth(1.0);
  plbox("bc", 0.0, 0, "bc", 0.0, 0);
  for (int k = -2; k <= 2; ++k) {
    const double v = 0.5 * k;
    segment(v, 0.0, v, 0.012 * rows);
    const double at = (v + kTornadoReach) / (2.0 * kTornadoReach);
    const std::string text =
        k == 0 ? "0" : (k > 0 ? "+" : "-") + std::string(std::abs(k) == 2 ? "1" : "0.5");
    plmtex("b", 1.4, at, 0.5, literalText(text).c_str());
  }
  plmtex("b", 3.0, 0.5, 0.5, literalText(drawing.axisTitle).c_str());
  // The band of no telling apart round zero, light behind the bars.
  if (drawing.band > 0.0) {
    setPen(kPenChartCurve, kBandFill);
    fillBox(
        {-std::min(drawing.band, 1.0), std::min(drawing.band, 1.0), 0.0, static_cast<double>(rows)},
        kPenChartCurve);
  }
  plcol0(kPenDarkGrey);
  plwidth(1.2);
  segment(0.0, 0.0, 0.0, rows);

  plschr(0.0, kChartLabelScale);
  const WorldText sizes;
  for (std::size_t k = 0; k < drawing.bars.size(); ++k) {
    const TornadoBar& bar = drawing.bars[k];
    const double centre = static_cast<double>(rows) - static_cast<double>(k) - 0.5;
    const double textY = centre - 0.35 * sizes.halfHeight();
    if (!bar.correlation) {
      plcol0(kPenGrey);
      writeText(0.04, textY, 0.0, bar.valueText);
      continue;
    }
    const double r = *bar.correlation;
    const WorldBox box{std::min(0.0, r), std::max(0.0, r), centre - 0.32, centre + 0.32};
    setPen(kPenChartCurve,
           bar.withinBand ? kWithinBandBar : (r >= 0.0 ? kPositiveBar : kNegativeBar));
    fillBox(box, kPenChartCurve);
    plcol0(kPenBlack);
    writeText(r >= 0.0 ? r + 0.03 : r - 0.03, textY, r >= 0.0 ? 0.0 : 1.0, bar.valueText);
  }

  // The item names right-aligned in the column left of the frame, on the
  // page: PLplot clips text written outside the frame's window.
  onPage();
  plschr(0.0, kChartLabelScale);
  const WorldText pageSizes;
  plcol0(kPenBlack);
  for (std::size_t k = 0; k < drawing.bars.size(); ++k) {
    const double centre = static_cast<double>(rows) - static_cast<double>(k) - 0.5;
    writeWithin(kTornadoLeft - 0.012, frame.pageY(centre) - 0.35 * pageSizes.halfHeight(), 1.0,
                kTornadoLeft - 0.03, kChartLabelScale, drawing.bars[k].label);
  }

  // What the colours stand for, under the axis title.
  plschr(0.0, kChartKeyScale);
  const double keyY = (kTornadoFoot + notes - 100.0) / height;
  const WorldText keySizes;
  // The two entries side by side, centred under the frame.
  const double swatch = 0.018;
  const double gap = 0.008;
  const double apart = 0.04;
  const std::array<std::pair<Rgb, std::string>, 2> entries = {
      {{kNegativeBar, "less settlement as the value rises"},
       {kPositiveBar, "more settlement as the value rises"}}};
  double width = apart;
  for (const auto& entry : entries) width += swatch + gap + 2.0 * keySizes.halfWidth(entry.second);
  double x = 0.5 * (kTornadoLeft + kTornadoRight) - 0.5 * width;
  for (const auto& [colour, text] : entries) {
    setPen(kPenChartCurve, colour);
    fillBox(
        {x, x + swatch, keyY - 0.008 * kStudyHeight / height, keyY + 0.008 * kStudyHeight / height},
        kPenChartCurve);
    plcol0(kPenBlack);
    writeText(x + swatch + gap, keyY - 0.35 * keySizes.halfHeight(), 0.0, text);
    x += swatch + gap + 2.0 * keySizes.halfWidth(text) + apart;
  }

  // The band's key line, centred under the colours' key.
  if (drawing.band > 0.0) {
    const double bandY = keyY - 38.0 / height;
    const double half = 0.5 * (swatch + gap + 2.0 * keySizes.halfWidth(drawing.bandText));
    const double left = 0.5 * (kTornadoLeft + kTornadoRight) - half;
    setPen(kPenChartCurve, kWithinBandBar);
    fillBox({left, left + swatch, bandY - 0.008 * kStudyHeight / height,
             bandY + 0.008 * kStudyHeight / height},
            kPenChartCurve);
    plcol0(kPenBlack);
    writeText(left + swatch + gap, bandY - 0.35 * keySizes.halfHeight(), 0.0, drawing.bandText);
  }

  drawNotes(drawing.notes, 0.03, 20.0 / height, kTornadoNote / height);
}

// The design chart.

void drawDesignPicture(const DesignDrawing& drawing) {
  setPens();
  ChartFrame frame = chartFrame(kDesignRight, drawing.notes.size());
  frame.x = drawing.xAxis;
  frame.y = drawing.settlementAxis;

  drawTitles(drawing.title, drawing.subtitle, 0.955, 0.915);
  plschr(0.0, kChartTextScale);
  frame.enter();
  const PageSize page = pageSize();
  const AxisTicks xs = xTicks(frame, page);
  const AxisTicks ys = axisTicks(frame.y.low, frame.y.high,
                                 (frame.top - frame.bottom) * page.heightMm, page.charMm, false);
  drawAxes(frame, xs, ys, drawing.xTitle, drawing.settlementTitle, false, false);

  frame.enter();
  for (const DesignLimit& limit : drawing.limits) {
    markPen(MarkKind::limit);
    segment(frame.x.low, limit.value, frame.x.high, limit.value);
  }
  const WorldText sizes;
  for (const DesignSeries& series : drawing.series) {
    setPen(kPenChartCurve, series.colour);
    plcol0(kPenChartCurve);
    plwidth(2.2);
    brokenLine(series.x, series.settlement);
    for (std::size_t k = 0; series.dots && k < series.x.size(); ++k) {
      if (std::isfinite(series.settlement[k])) {
        ringedDot(sizes, series.x[k], series.settlement[k], kDotMm, 0.4, 20, kPenChartCurve);
      }
    }
  }

  // The limits' labels right of the frame, level with their lines as far
  // as they leave one another room.
  onPage();
  plschr(0.0, kChartLabelScale);
  const WorldText labelSizes;
  std::vector<double> wanted;
  for (const DesignLimit& limit : drawing.limits) wanted.push_back(frame.pageY(limit.value));
  const double pitch = 2.0 * labelSizes.halfHeight();
  const std::vector<double> at =
      spreadApart(wanted, pitch, frame.bottom + 0.5 * pitch, frame.top - 0.5 * pitch);
  for (std::size_t k = 0; k < drawing.limits.size(); ++k) {
    plcol0(kPenRed);
    plwidth(0.8);
    segment(frame.right, wanted[k], frame.right + 0.008, at[k]);
    writeText(frame.right + 0.011, at[k] - 0.35 * labelSizes.halfHeight(), 0.0,
              drawing.limits[k].label);
  }

  // The key: what the curves stand for, then each curve.
  plschr(0.0, kChartKeyScale);
  const WorldText keySizes;
  double y = frame.top - 0.5 * kChartKeyPitch;
  plcol0(kPenBlack);
  writeWithin(kDesignKeyLeft, y - 0.35 * keySizes.halfHeight(), 0.0, kPageRight - kDesignKeyLeft,
              kChartKeyScale, drawing.keyHeading);
  y -= kChartKeyPitch;
  for (const DesignSeries& series : drawing.series) {
    setPen(kPenChartCurve, series.colour);
    plcol0(kPenChartCurve);
    plwidth(2.2);
    segment(kDesignKeyLeft, y, kDesignKeyLeft + kKeySampleWidth, y);
    if (series.dots) {
      ringedDot(keySizes, kDesignKeyLeft + 0.5 * kKeySampleWidth, y, kDotMm, 0.4, 20,
                kPenChartCurve);
    }
    plcol0(kPenBlack);
    writeText(kDesignKeyLeft + kKeySampleWidth + 0.012, y - 0.35 * keySizes.halfHeight(), 0.0,
              series.label);
    y -= kChartKeyPitch;
  }
  drawNotes(drawing.notes, kChartFrameLeft, 0.02, kChartNotePitch);
}

std::vector<std::string> drawStudyPlots(const ProblemData& base, const StudyInput& study,
                                        const StudyResults& results,
                                        const StudyStatistics& statistics,
                                        const std::filesystem::path& folder,
                                        const std::string& stem, std::vector<DrawnPicture>* drawn) {
  std::vector<std::string> written;
  if (statistics.normalSamples == 0) return written;
  std::int32_t pointDrawn = 0;  // the histogram's point; 0 for the other pictures
  auto write = [&](const std::string& name, int height, const std::function<void()>& draw) {
    writePicture(PictureTarget{folder, drawn}, name, pointDrawn, kStudyWidth, height, draw);
    written.push_back(name + ".svg");
    written.push_back(name + ".png");
  };
  for (std::int32_t position : statistics.chosenPoints) {
    const std::optional<HistogramDrawing> histogram =
        histogramDrawing(base, study, results, statistics, position);
    if (!histogram) continue;
    pointDrawn = position;
    write(stem + "-histogram-" + std::to_string(position), kStudyHeight,
          [&histogram] { drawHistogramPicture(*histogram); });
  }
  pointDrawn = 0;
  if (const std::optional<TornadoDrawing> tornado =
          tornadoDrawing(base, study, results, statistics)) {
    write(stem + "-tornado", tornadoHeight(*tornado), [&tornado] { drawTornadoPicture(*tornado); });
  }
  if (const std::optional<DesignDrawing> design = designDrawing(base, study, results, statistics)) {
    write(stem + "-design", kStudyHeight, [&design] { drawDesignPicture(*design); });
  }
  // With a time file: how long, as the settlement is drawn. The time to
  // 90 % and the surcharge's removal for each chosen point; the time to
  // 90 % against a swept value (a drain spacing).
  for (std::size_t q = 0; q < results.timeQuantities.size(); ++q) {
    const TimeQuantityKind kind = results.timeQuantities[q].kind;
    if (kind != TimeQuantityKind::t90 && kind != TimeQuantityKind::removalTime) continue;
    const std::string name = kind == TimeQuantityKind::t90 ? "-t90" : "-removal";
    for (std::int32_t position : statistics.chosenPoints) {
      const std::optional<HistogramDrawing> histogram =
          histogramDrawing(base, study, results, statistics, position, q);
      if (!histogram) continue;
      write(stem + name + "-histogram-" + std::to_string(position), kStudyHeight,
            [&histogram] { drawHistogramPicture(*histogram); });
    }
    if (kind != TimeQuantityKind::t90) continue;
    if (const std::optional<DesignDrawing> design =
            designDrawing(base, study, results, statistics, q)) {
      write(stem + "-design-t90", kStudyHeight, [&design] { drawDesignPicture(*design); });
    }
  }
  return written;
}

}  // namespace fsa
