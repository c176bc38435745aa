#include "plots/plan/plan_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plots/canvas/picture_text.hpp"

namespace fsa {

namespace {

constexpr int kCategories = 5;

constexpr const std::array<Rgb, kCategories>& kCategoryColours = kDistortionColours;

constexpr std::array<const char*, kCategories> kCategoryLimits = {"≤ 1/750", "≤ 1/500", "≤ 1/300",
                                                                  "≤ 1/150", "> 1/150"};

/// A pair without a finite β is drawn dashed in black: no colour of the
/// scale, since nothing is known of the damage there.
constexpr PLINT kUndefinedStyle = 2;

Pen categoryPen(DistortionCategory category) {
  if (category == DistortionCategory::undefined) return kPenBlack;
  return static_cast<Pen>(kPenFirstCategory + static_cast<int>(category));
}

/// Each category a little wider than the one below it, so that the worse
/// of two overlapping lines also shows at its edges.
double categoryWidth(DistortionCategory category) {
  if (category == DistortionCategory::undefined) return 1.6;
  return 2.0 + 0.5 * static_cast<int>(category);
}

/// The casing reaches this far beyond the line, both sides together.
constexpr double kCasingWidth = 2.5;
static_assert(kDistortionCasing == Rgb{1.0, 1.0, 1.0}, "the casing is drawn with the white pen");

PLINT categoryStyle(DistortionCategory category) {
  return category == DistortionCategory::undefined ? kUndefinedStyle : 1;
}

/// Text heights, as multiples of PLplot's default.
constexpr double kTitleScale = 0.95;
constexpr double kTextScale = 0.78;
constexpr double kLabelScale = 0.72;
constexpr double kNoteScale = 0.7;
constexpr double kLegendScale = 0.64;
constexpr double kContourLabelScale = 0.6;

/// The grid's values as PLplot takes them, a[i][j] for node (i, j); the
/// nodes without a finite value hold `blank`.
class GridMatrix {
 public:
  GridMatrix(const GridGeometry& grid, const std::vector<float>& values, double blank)
      : cells_(grid.nodeCount()), rows_(static_cast<std::size_t>(grid.nx)) {
    const auto ny = static_cast<std::size_t>(grid.ny);
    for (int32_t i = 0; i < grid.nx; ++i) {
      PLFLT* row = cells_.data() + static_cast<std::size_t>(i) * ny;
      rows_[static_cast<std::size_t>(i)] = row;
      for (int32_t j = 0; j < grid.ny; ++j) {
        const float v = values[grid.index(i, j)];
        row[j] = std::isfinite(v) ? static_cast<double>(v) : blank;
      }
    }
  }

  PLFLT_MATRIX matrix() const { return rows_.data(); }

 private:
  std::vector<PLFLT> cells_;
  std::vector<const PLFLT*> rows_;
};

/// Node coordinates for PLplot's one-dimensional grid transformation.
class GridCoordinates {
 public:
  explicit GridCoordinates(const GridGeometry& grid) {
    for (int32_t i = 0; i < grid.nx; ++i) xs_.push_back(grid.x(i));
    for (int32_t j = 0; j < grid.ny; ++j) ys_.push_back(grid.y(j));
    transform_.xg = xs_.data();
    transform_.yg = ys_.data();
    transform_.zg = nullptr;
    transform_.nx = grid.nx;
    transform_.ny = grid.ny;
    transform_.nz = 0;
  }
  GridCoordinates(const GridCoordinates&) = delete;
  GridCoordinates& operator=(const GridCoordinates&) = delete;

  PLPointer data() { return &transform_; }

 private:
  std::vector<PLFLT> xs_;
  std::vector<PLFLT> ys_;
  PLcGrid transform_{};
};

void drawContours(const PlanDrawing& plan) {
  const ContourScale& scale = *plan.contours;
  const GridGeometry& grid = plan.grid;
  GridCoordinates coordinates(grid);

  // Colour map 1 holds exactly one entry per band, at the position the
  // colour bar gives that band, so that every band gets its colour exactly.
  const std::size_t bands = scale.bandColours.size();
  std::vector<PLFLT> at, red, green, blue, alpha;
  for (std::size_t b = 0; b < bands; ++b) {
    at.push_back(bands > 1 ? static_cast<double>(b) / static_cast<double>(bands - 1) : 0.0);
    red.push_back(scale.bandColours[b].red);
    green.push_back(scale.bandColours[b].green);
    blue.push_back(scale.bandColours[b].blue);
    alpha.push_back(1.0);
  }
  plscmap1n(static_cast<PLINT>(std::max<std::size_t>(bands, 2)));
  plscmap1la(true, static_cast<PLINT>(bands), at.data(), red.data(), green.data(), blue.data(),
             alpha.data(), nullptr);

  // The outer edges reach the extreme values even where the levels stop a
  // hair inside them.
  std::vector<PLFLT> edges = scale.levels;
  edges.front() = std::min(edges.front(), scale.low);
  edges.back() = std::max(edges.back(), scale.high);

  // Each band's pieces one after another in its colour: the picture's
  // file then holds one path per band.
  for (std::size_t b = 0; b < bands; ++b) {
    plcol1(at[b]);
    for (const std::vector<PlanXY>& piece :
         bandPieces(grid, plan.settlement, edges[b], edges[b + 1])) {
      std::vector<PLFLT> xs, ys;
      for (const PlanXY& v : piece) {
        xs.push_back(v.x);
        ys.push_back(v.y);
      }
      plfill(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    }
  }

  const GridMatrix values(grid, plan.settlement, scale.low);
  if (!scale.lineLevels.empty()) {
    plcol0(kPenBlack);
    plwidth(0.8);
    // Unlabelled here: the labels are placed with the others' (planLabels),
    // where they neither merge nor hide under an area's name.
    pl_setcontlabelparam(0.006, 0.3, 0.1, 0);
    plcont(values.matrix(), grid.nx, grid.ny, 1, grid.nx, 1, grid.ny, scale.lineLevels.data(),
           static_cast<PLINT>(scale.lineLevels.size()), pltr1, coordinates.data());
  }

  // Contour lines cannot skip a node: cover every cell next to a blank node
  // (which the bands left unfilled) so that what was traced there goes too.
  if (plan.blankNodes > 0) {
    for (int32_t j = 0; j < grid.ny; ++j) {
      for (int32_t i = 0; i < grid.nx; ++i) {
        if (std::isfinite(plan.settlement[grid.index(i, j)])) continue;
        fillBox({grid.x(i) - grid.spacing, grid.x(i) + grid.spacing, grid.y(j) - grid.spacing,
                 grid.y(j) + grid.spacing},
                kPenWhite);
      }
    }
  }
}

void closedLine(const std::vector<PlanXY>& vertices) {
  std::vector<PLFLT> xs, ys;
  for (const PlanXY& v : vertices) {
    xs.push_back(v.x);
    ys.push_back(v.y);
  }
  xs.push_back(vertices.front().x);
  ys.push_back(vertices.front().y);
  plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
}

void drawOutlines(const PlanDrawing& plan) {
  for (const Outline& outline : plan.outlines) {
    plcol0(kPenBlack);
    plwidth(2.5);
    // A pile group's footing is fictitious: dashed.
    pllsty(outline.kind == OutlineKind::pileFooting ? 2 : 1);
    closedLine(outline.vertices);
  }
  pllsty(1);
}

void line(PlanXY from, PlanXY to) {
  PLFLT xs[2] = {from.x, to.x};
  PLFLT ys[2] = {from.y, to.y};
  plline(2, xs, ys);
}

void drawNeighbourLines(const PlanDrawing& plan) {
  // A light casing under each line keeps it visible on any band colour:
  // the dark purple of the structural category would vanish in the dark
  // bands of a deep trough under a dark casing, the light ones stand out of
  // the pale bands on their own. Every casing goes first, so none covers a
  // line; the lines follow in their order, the worst last.
  for (const NeighbourLine& link : plan.neighbourLines) {
    plcol0(kPenWhite);
    plwidth(categoryWidth(link.pair.category) + kCasingWidth);
    line(link.from, link.to);
  }
  for (const NeighbourLine& link : plan.neighbourLines) {
    const DistortionCategory category = link.pair.category;
    plcol0(categoryPen(category));
    plwidth(categoryWidth(category));
    pllsty(categoryStyle(category));
    line(link.from, link.to);
  }
  pllsty(1);
}

void disc(PlanXY centre, double radiusX, double radiusY, Pen pen) {
  constexpr int kSides = 28;
  std::array<PLFLT, kSides> xs{}, ys{};
  for (int n = 0; n < kSides; ++n) {
    const double angle = 2.0 * std::numbers::pi * n / kSides;
    xs[static_cast<std::size_t>(n)] = centre.x + radiusX * std::cos(angle);
    ys[static_cast<std::size_t>(n)] = centre.y + radiusY * std::sin(angle);
  }
  plcol0(pen);
  plfill(kSides, xs.data(), ys.data());
}

constexpr double kMarkerMm = 1.3;

/// A ring round a point beyond the project's total limit, in the red of
/// the damage categories, wide enough to see over any band.
constexpr double kRingMm = 3.0;

void ring(PlanXY centre, double radiusX, double radiusY) {
  constexpr int kSides = 36;
  std::array<PLFLT, kSides + 1> xs{}, ys{};
  for (int n = 0; n <= kSides; ++n) {
    const double angle = 2.0 * std::numbers::pi * n / kSides;
    xs[static_cast<std::size_t>(n)] = centre.x + radiusX * std::cos(angle);
    ys[static_cast<std::size_t>(n)] = centre.y + radiusY * std::sin(angle);
  }
  plcol0(kPenWhite);
  plwidth(4.0);
  plline(kSides + 1, xs.data(), ys.data());
  plcol0(categoryPen(DistortionCategory::panelCracking));
  plwidth(2.4);
  plline(kSides + 1, xs.data(), ys.data());
}

void drawMarkers(const PlanDrawing& plan, const WorldText& sizes) {
  for (const PointMarker& marker : plan.markers) {
    if (marker.overLimit) ring(marker.at, kRingMm * sizes.perMmX(), kRingMm * sizes.perMmY());
    disc(marker.at, (kMarkerMm + 0.5) * sizes.perMmX(), (kMarkerMm + 0.5) * sizes.perMmY(),
         kPenWhite);
    disc(marker.at, kMarkerMm * sizes.perMmX(), kMarkerMm * sizes.perMmY(), kPenBlack);
  }
}

/// A box on the page, in fractions of it.
struct PageBox {
  PLFLT x0 = 0.0;
  PLFLT x1 = 0.0;
  PLFLT y0 = 0.0;
  PLFLT y1 = 0.0;
};

/// Where the plan, its colour bar and the legend go. A plan at least about
/// half as high as wide fills the height, with the colour bar and the
/// legend at its right; a flatter one the width, with both below it.
struct PlanLayout {
  PageBox view;  ///< the plan's viewport
  bool keysBelow = false;
};

constexpr double kRoomLeft = 0.075;
constexpr double kRoomTop = 0.83;
constexpr double kRoomBottom = 0.10;
constexpr double kRoomRightBeside = 0.70;  ///< with the keys at the right
constexpr double kRoomRightAlone = 0.97;   ///< with the keys below
constexpr double kKeysHeight = 0.30;       ///< room the keys take below the plan

/// The largest viewport of the plan's proportions (equal scales on both
/// axes) in the room, at its top left.
PageBox viewportIn(const PageBox& room, double worldWidth, double worldHeight) {
  PLFLT xMm0 = 0, xMm1 = 0, yMm0 = 0, yMm1 = 0;
  plgspa(&xMm0, &xMm1, &yMm0, &yMm1);
  const double pageWidth = xMm1 - xMm0;
  const double pageHeight = yMm1 - yMm0;
  const double roomWidth = (room.x1 - room.x0) * pageWidth;
  const double roomHeight = (room.y1 - room.y0) * pageHeight;
  const double mmPerUnit = std::min(roomWidth / worldWidth, roomHeight / worldHeight);
  return {room.x0, room.x0 + mmPerUnit * worldWidth / pageWidth,
          room.y1 - mmPerUnit * worldHeight / pageHeight, room.y1};
}

PlanLayout planLayout(double worldWidth, double worldHeight) {
  const PageBox beside =
      viewportIn({kRoomLeft, kRoomRightBeside, kRoomBottom, kRoomTop}, worldWidth, worldHeight);
  const PageBox alone = viewportIn(
      {kRoomLeft, kRoomRightAlone, kRoomBottom + kKeysHeight, kRoomTop}, worldWidth, worldHeight);
  // Keys below only when that gives the plan clearly more room.
  const double gain = (alone.x1 - alone.x0) / (beside.x1 - beside.x0);
  if (gain > 1.15) return {alone, true};
  return {beside, false};
}

/// A label on a white box with a thin grey border.
void placedLabel(const PlacedText& label) {
  labelOnWhite(label.box, label.at.x, label.at.y, label.text);
}

/// The labels as planLabels placed them: leader lines first, then the
/// boxes, contour values smaller and without a border.
void drawLabels(const PlanLabels& labels, double contourScale) {
  plcol0(kPenDarkGrey);
  plwidth(1.0);
  for (const auto& leader : labels.leaders) line(leader[0], leader[1]);
  for (const PlacedText& label : labels.points) placedLabel(label);
  for (const PlacedText& label : labels.areas) placedLabel(label);
  PLFLT defaultHeight = 0.0;
  PLFLT height = 0.0;
  plgchr(&defaultHeight, &height);
  plschr(0.0, contourScale);
  for (const PlacedText& label : labels.contours) {
    fillBox(label.box, kPenWhite);
    plcol0(kPenBlack);
    writeText(label.at.x, label.at.y, 0.5, label.text);
  }
  plschr(0.0, height / defaultHeight);
}

/// Draws the colour bar right of the plan (upright) or below it (lying);
/// returns the page fraction where the legend may start: below the bar at
/// the right, or right of it below the plan.
double drawColourBar(const PlanDrawing& plan, const PlanLayout& layout) {
  const ContourScale& scale = *plan.contours;
  const std::string label = std::string("Settlement (") + plan.units.settlement + ")";
  const char* labels[] = {label.c_str()};
  PLINT labelOptions[] = {PL_COLORBAR_LABEL_TOP};
  const char* axisOptions[] = {layout.keysBelow ? "bctn" : "bcvtm"};
  PLFLT ticks[] = {0.0};
  PLINT subTicks[] = {0};
  PLINT valueCount[] = {static_cast<PLINT>(scale.levels.size())};
  const PLFLT* values[] = {scale.levels.data()};
  PLFLT width = 0.0;
  PLFLT height = 0.0;
  plcol0(kPenBlack);
  plwidth(1.0);
  plschr(0.0, kTextScale);
  const PageBox& view = layout.view;
  constexpr PLINT kTopLeft =
      PL_POSITION_SUBPAGE | PL_POSITION_INSIDE | PL_POSITION_TOP | PL_POSITION_LEFT;
  constexpr PLINT kShades = PL_COLORBAR_SHADE | PL_COLORBAR_SHADE_LABEL;
  if (layout.keysBelow) {
    // Under the x axis and its title, with room for the label above it.
    constexpr double kBarLength = 0.5;
    const double top = 1.0 - view.y0 + 0.12;
    plcolorbar(&width, &height, kShades | PL_COLORBAR_ORIENT_RIGHT, kTopLeft, view.x0, top,
               kBarLength, 0.035, kPenWhite, kPenBlack, 1, 0.0, 0.0, kPenDarkGrey, 1.0, 1,
               labelOptions, labels, 1, axisOptions, ticks, subTicks, valueCount, values);
    return view.x0 + kBarLength + 0.06;
  }
  // Right of the plan, its top a little below the plan's, leaving room for
  // the label above it.
  constexpr double kBarLength = 0.42;
  const double top = 1.0 - view.y1 + 0.04;
  plcolorbar(&width, &height, kShades, kTopLeft, view.x1 + 0.05, top, 0.03, kBarLength, kPenWhite,
             kPenBlack, 1, 0.0, 0.0, kPenDarkGrey, 1.0, 1, labelOptions, labels, 1, axisOptions,
             ticks, subTicks, valueCount, values);
  return 1.0 - top - kBarLength - 0.07;
}

/// The legend of the neighbour lines: right of the plan with its top at
/// page height `at`, or below the plan with its left at page width `at`.
void drawLegend(const PlanDrawing& plan, const PlanLayout& layout, double at) {
  if (plan.neighbourLines.empty()) return;
  std::vector<std::string> texts = {"Angular distortion β"};
  std::vector<PLINT> options = {PL_LEGEND_NONE};
  std::vector<PLINT> lineColours = {0};
  std::vector<PLINT> lineStyles = {1};
  std::vector<PLFLT> lineWidths = {0.0};
  const auto entry = [&](DistortionCategory category, const std::string& text) {
    texts.push_back(text);
    options.push_back(PL_LEGEND_LINE);
    lineColours.push_back(categoryPen(category));
    lineStyles.push_back(categoryStyle(category));
    lineWidths.push_back(categoryWidth(category));
  };
  for (int c = 0; c < kCategories; ++c) {
    const auto category = static_cast<DistortionCategory>(c);
    entry(category,
          std::string(categoryName(category)) + " " + kCategoryLimits[static_cast<std::size_t>(c)]);
  }
  const bool undefined = std::any_of(plan.neighbourLines.begin(), plan.neighbourLines.end(),
                                     [](const NeighbourLine& link) {
                                       return link.pair.category == DistortionCategory::undefined;
                                     });
  if (undefined) entry(DistortionCategory::undefined, "undefined (no finite β)");
  std::vector<const char*> textPointers;
  for (const std::string& t : texts) textPointers.push_back(t.c_str());
  std::vector<PLINT> textColours(texts.size(), kPenBlack);
  const auto n = static_cast<PLINT>(texts.size());
  const PageBox& view = layout.view;
  // Beside the plan, clear of the half of the last x tick label that stands
  // past the plan's right edge.
  const double x = layout.keysBelow ? at : view.x1 + 0.032;
  const double y = layout.keysBelow ? 1.0 - view.y0 + 0.09 : 1.0 - at;
  PLFLT width = 0.0;
  PLFLT height = 0.0;
  plschr(0.0, kLegendScale);
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_SUBPAGE | PL_POSITION_INSIDE | PL_POSITION_TOP | PL_POSITION_LEFT, x, y,
           0.03, kPenWhite, kPenGrey, 1, n, 1, n, options.data(), 0.8, kLegendScale, 1.8, 0.0,
           textColours.data(), textPointers.data(), nullptr, nullptr, nullptr, nullptr,
           lineColours.data(), lineStyles.data(), lineWidths.data(), nullptr, nullptr, nullptr,
           nullptr);
}

/// The structures the lines are drawn within, under the plan from page
/// height `top`, wrapped to the plan's width.
void drawStructureKeys(const PlanDrawing& plan, const PlanLayout& layout, double top) {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kPenBlack);
  plschr(0.0, kNoteScale);
  PLFLT defaultHeight = 0.0;
  PLFLT noteHeight = 0.0;
  plgchr(&defaultHeight, &noteHeight);
  PLFLT xMm0 = 0, xMm1 = 0, yMm0 = 0, yMm1 = 0;
  plgspa(&xMm0, &xMm1, &yMm0, &yMm1);
  const double charWidth = noteHeight / (xMm1 - xMm0);
  const double lineStep = 1.7 * noteHeight / (yMm1 - yMm0);
  const double left = layout.view.x0;
  const double right = layout.keysBelow ? 0.97 : layout.view.x1;
  std::vector<std::string> lines = {"Lines within each structure only:"};
  for (std::size_t k = 0; k < plan.structureKeys.size(); ++k) {
    const std::string entry =
        plan.structureKeys[k] + (k + 1 < plan.structureKeys.size() ? ";" : "");
    const std::string joined = lines.back() + " " + entry;
    if (textWidth(joined) * charWidth <= right - left) {
      lines.back() = joined;
    } else {
      lines.push_back(entry);
    }
  }
  for (const std::string& text : lines) {
    writeText(left, top, 0.0, text);
    top -= lineStep;
  }
}

}  // namespace

void drawPlanPicture(const PlanDrawing& plan) {
  setPens();
  for (int c = 0; c < kCategories; ++c) {
    setPen(categoryPen(static_cast<DistortionCategory>(c)),
           kCategoryColours[static_cast<std::size_t>(c)]);
  }

  // Titles across the page.
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
  plcol0(kPenBlack);
  plschr(0.0, kTitleScale);
  writeText(0.5, 0.972, 0.5, plan.title);
  plschr(0.0, kTextScale);
  writeText(0.5, 0.942, 0.5, plan.subtitle);

  // The plan at equal scales, as large as the room allows, under the titles.
  const GridGeometry& grid = plan.grid;
  const PlanLayout layout = planLayout(grid.xEnd() - grid.x0, grid.yEnd() - grid.y0);
  const PageBox& view = layout.view;
  plvpor(view.x0, view.x1, view.y0, view.y1);
  plwind(grid.x0, grid.xEnd(), grid.y0, grid.yEnd());
  const WorldBox window{grid.x0, grid.xEnd(), grid.y0, grid.yEnd()};

  if (plan.contours) drawContours(plan);

  plschr(0.0, kLabelScale);
  const WorldText sizes;
  LabelMetrics metrics;
  metrics.perMmX = sizes.perMmX();
  metrics.perMmY = sizes.perMmY();
  metrics.charMm = sizes.charMm();
  metrics.markerMm = kMarkerMm + 0.8;
  const PlanLabels labels = planLabels(plan, metrics, window);
  drawOutlines(plan);
  drawNeighbourLines(plan);
  drawMarkers(plan, sizes);
  drawLabels(labels, kContourLabelScale);

  plcol0(kPenBlack);
  plwidth(1.0);
  plschr(0.0, kTextScale);
  plbox("bcnst", 0.0, 0, "bcnstv", 0.0, 0);
  const std::string x = std::string("x (") + plan.units.length + ")";
  const std::string y = std::string("y (") + plan.units.length + ")";
  plmtex("b", 2.8, 0.5, 0.5, x.c_str());
  plmtex("l", 3.6, 0.5, 0.5, y.c_str());
  plschr(0.0, kNoteScale);
  std::vector<std::string> keys = {
      plan.gridNote,
      std::string("Points labelled number: total settlement (") + plan.units.settlement + ")"};
  if (plan.contours && plan.contours->diverging) {
    keys.back() += "; a negative settlement is heave";
  }
  if (!plan.neighbourLines.empty()) {
    keys.push_back(plan.structureKeys.empty()
                       ? "Lines join each point to its 3 nearest, coloured by angular distortion, "
                         "the worst on top"
                       : "Lines join each point to its 3 nearest in its structure, coloured by "
                         "angular distortion, the worst on top");
  }
  if (!plan.limitKey.empty()) keys.push_back(plan.limitKey);
  double above = 0.9;
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    plmtex("t", above, 0.0, 0.0, key->c_str());
    above += 1.5;
  }
  // What is missing and why, on the plan itself, in its bottom left corner,
  // where planLabels left room.
  plvpor(view.x0, view.x1, view.y0, view.y1);
  plwind(grid.x0, grid.xEnd(), grid.y0, grid.yEnd());
  plschr(0.0, kLabelScale);
  for (const PlacedText& note : labels.notes) placedLabel(note);

  // The points and areas whose labels found no room on the plan, in a
  // table under it, and below that the structures the lines are drawn in.
  double underPlan = view.y0 - 0.075;
  const std::vector<std::string> entries = unlabelledEntries(labels);
  if (!entries.empty()) {
    plvpor(0.0, 1.0, 0.0, 1.0);
    plwind(0.0, 1.0, 0.0, 1.0);
    plschr(0.0, kNoteScale);
    PLFLT defaultHeight = 0.0;
    PLFLT noteHeight = 0.0;
    plgchr(&defaultHeight, &noteHeight);
    PLFLT xMm0 = 0, xMm1 = 0, yMm0 = 0, yMm1 = 0;
    plgspa(&xMm0, &xMm1, &yMm0, &yMm1);
    const double charWidth = noteHeight / (xMm1 - xMm0);  // page fraction per character height
    const double lineStep = 1.7 * noteHeight / (yMm1 - yMm0);
    const double left = view.x0;
    // Keys beside the plan reach below it: the table keeps to the plan's width.
    const double right = layout.keysBelow ? 0.97 : view.x1;
    const std::string heading = unlabelledHeading(labels, plan.units.settlement);
    constexpr std::size_t kLines = 4;
    std::vector<std::string> lines = {heading};
    std::size_t n = 0;
    for (; n < entries.size(); ++n) {
      const std::string& entry = entries[n];
      const std::string joined = lines.back() + (lines.back() == heading ? " " : ", ") + entry;
      // Room kept at the end of the last line for "and N more points
      // (Table 7 of the report), and N areas (Table 5)".
      const double reserve = lines.size() == kLines ? 40.0 : 0.0;
      if ((textWidth(joined) + reserve) * charWidth <= right - left) {
        lines.back() = joined;
      } else if (lines.size() < kLines) {
        lines.push_back(entry);
      } else {
        break;
      }
    }
    if (n < entries.size()) {
      // The points come first, then the areas, then the pile footings: say
      // how many of each are left.
      const std::size_t points = labels.unlabelled.size();
      const std::size_t areas = labels.unlabelledAreas.size();
      const std::size_t pointsLeft = n < points ? points - n : 0;
      const std::size_t areasLeft = n < points + areas ? points + areas - std::max(n, points) : 0;
      const std::size_t pilesLeft = entries.size() - n - pointsLeft - areasLeft;
      std::string more;
      if (pointsLeft > 0) {
        more += " and " + std::to_string(pointsLeft) + " more points (Table 7 of the report)";
      }
      if (areasLeft > 0) {
        more += std::string(more.empty() ? "" : ",") + " and " + std::to_string(areasLeft) +
                (areasLeft == 1 ? " area" : " areas") + " (Table 5)";
      }
      if (pilesLeft > 0) {
        more += std::string(more.empty() ? "" : ",") + " and " + std::to_string(pilesLeft) +
                (pilesLeft == 1 ? " pile footing" : " pile footings") + " (Table 5)";
      }
      lines.back() += more;
    }
    double lineY = view.y0 - 0.075;
    for (const std::string& text : lines) {
      writeText(left, lineY, 0.0, text);
      lineY -= lineStep;
    }
    underPlan = lineY;
  }
  if (!plan.structureKeys.empty()) drawStructureKeys(plan, layout, underPlan);

  const double next = plan.contours ? drawColourBar(plan, layout)
                                    : (layout.keysBelow ? layout.view.x0 : layout.view.y1);
  drawLegend(plan, layout, next);
}

}  // namespace fsa
