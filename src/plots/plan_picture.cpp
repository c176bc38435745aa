#include "plots/plan_picture.hpp"

#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plots/picture_text.hpp"

namespace fsa {

namespace {

constexpr int kCategories = 5;

/// Angular distortion categories, from harmless to structural damage: grey,
/// then amber to red, and dark violet beyond.
constexpr std::array<Rgb, kCategories> kCategoryColours = {{
    {0.55, 0.55, 0.55},
    {0.93, 0.73, 0.05},
    {0.96, 0.47, 0.09},
    {0.84, 0.15, 0.16},
    {0.42, 0.00, 0.44},
}};

constexpr std::array<const char*, kCategories> kCategoryLimits = {"≤ 1/750", "≤ 1/500", "≤ 1/300",
                                                                  "≤ 1/150", "> 1/150"};

Pen categoryPen(DistortionCategory category) {
  return static_cast<Pen>(kPenFirstCategory + static_cast<int>(category));
}

/// Text heights, as multiples of PLplot's default.
constexpr double kTitleScale = 0.95;
constexpr double kTextScale = 0.78;
constexpr double kLabelScale = 0.72;
constexpr double kNoteScale = 0.7;
constexpr double kLegendScale = 0.64;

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

/// The plan whose grid plshades asks about; PLplot's callback takes no data
/// of its own, and pictures are drawn one at a time.
const PlanDrawing* shadedPlan = nullptr;

PLINT nodeDefined(PLFLT x, PLFLT y) {
  const GridGeometry& grid = shadedPlan->grid;
  const auto i = static_cast<int32_t>(
      std::clamp(std::lround((x - grid.x0) / grid.spacing), 0L, static_cast<long>(grid.nx - 1)));
  const auto j = static_cast<int32_t>(
      std::clamp(std::lround((y - grid.y0) / grid.spacing), 0L, static_cast<long>(grid.ny - 1)));
  return std::isfinite(shadedPlan->settlement[grid.index(i, j)]) ? 1 : 0;
}

/// Significant digits that write every level at the step's precision.
PLINT significantDigits(const ContourScale& scale) {
  double largest = 0.0;
  for (double level : scale.levels) largest = std::max(largest, std::fabs(level));
  const int top = static_cast<int>(std::floor(std::log10(largest)));
  const int last = static_cast<int>(std::floor(std::log10(scale.step) + 1e-9));
  return std::clamp(top - last + 1, 1, 8);
}

void drawContours(const PlanDrawing& plan) {
  const ContourScale& scale = *plan.contours;
  const GridGeometry& grid = plan.grid;
  GridCoordinates coordinates(grid);

  // One control point of colour map 1 per band, at the position plshades
  // gives that band, so that every band gets its colour exactly.
  const std::size_t bands = scale.bandColours.size();
  std::vector<PLFLT> at, red, green, blue, alpha;
  for (std::size_t b = 0; b < bands; ++b) {
    at.push_back(static_cast<double>(b) / static_cast<double>(bands - 1));
    red.push_back(scale.bandColours[b].red);
    green.push_back(scale.bandColours[b].green);
    blue.push_back(scale.bandColours[b].blue);
    alpha.push_back(1.0);
  }
  plscmap1n(256);
  plscmap1la(true, static_cast<PLINT>(bands), at.data(), red.data(), green.data(), blue.data(),
             alpha.data(), nullptr);

  // The outer edges reach the extreme values even where the levels stop a
  // hair inside them.
  std::vector<PLFLT> edges = scale.levels;
  edges.front() = std::min(edges.front(), scale.low);
  edges.back() = std::max(edges.back(), scale.high);

  const GridMatrix values(grid, plan.settlement, scale.low);
  shadedPlan = &plan;
  plshades(values.matrix(), grid.nx, grid.ny, plan.blankNodes > 0 ? nodeDefined : nullptr, grid.x0,
           grid.xEnd(), grid.y0, grid.yEnd(), edges.data(), static_cast<PLINT>(edges.size()), 1.0,
           0, 0.0, plfill, true, pltr1, coordinates.data());
  shadedPlan = nullptr;

  if (!scale.lineLevels.empty()) {
    plcol0(kPenBlack);
    plwidth(0.8);
    pl_setcontlabelformat(6, significantDigits(scale));
    pl_setcontlabelparam(0.006, 0.55, 0.25, 1);
    plcont(values.matrix(), grid.nx, grid.ny, 1, grid.nx, 1, grid.ny, scale.lineLevels.data(),
           static_cast<PLINT>(scale.lineLevels.size()), pltr1, coordinates.data());
    pl_setcontlabelparam(0.006, 0.3, 0.1, 0);
  }

  // Contour lines cannot skip a node: cover every cell next to a blank node
  // (which plshades left unfilled) so that what was traced there goes too.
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
  // A dark casing under each line keeps it visible on any band colour.
  for (const NeighbourLine& link : plan.neighbourLines) {
    plcol0(kPenDarkGrey);
    plwidth(4.5);
    line(link.from, link.to);
  }
  for (const NeighbourLine& link : plan.neighbourLines) {
    plcol0(categoryPen(link.pair.category));
    plwidth(2.5);
    line(link.from, link.to);
  }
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

void drawMarkers(const PlanDrawing& plan, const WorldText& sizes) {
  for (const PointMarker& marker : plan.markers) {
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
constexpr double kRoomRightBeside = 0.72;  ///< with the keys at the right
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

/// The lowest and highest y of a closed outline along the vertical line at
/// x (the outline's own extent when the line misses it).
struct Span {
  double low = 0.0;
  double high = 0.0;
};

Span spanAt(const std::vector<PlanXY>& vertices, double x) {
  bool any = false;
  Span span;
  auto take = [&](double y) {
    span.low = any ? std::min(span.low, y) : y;
    span.high = any ? std::max(span.high, y) : y;
    any = true;
  };
  for (std::size_t n = 0; n < vertices.size(); ++n) {
    const PlanXY& a = vertices[n];
    const PlanXY& b = vertices[(n + 1) % vertices.size()];
    if ((a.x <= x && x <= b.x) || (b.x <= x && x <= a.x)) {
      take(a.x == b.x ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
      if (a.x == b.x) take(std::min(a.y, b.y));
    }
  }
  if (!any) {
    for (const PlanXY& v : vertices) take(v.y);
  }
  return span;
}

/// Labels of the outlines (above, below or in the middle of each) and of the
/// points (around the marker), none over another or over a marker.
void drawLabels(const PlanDrawing& plan, const WorldText& sizes, const WorldBox& window) {
  LabelPlacer placer(window, 2.5 * sizes.perMmX(), 0.8 * sizes.perMmY());
  const double markerX = (kMarkerMm + 0.8) * sizes.perMmX();
  const double markerY = (kMarkerMm + 0.8) * sizes.perMmY();
  for (const PointMarker& marker : plan.markers) {
    placer.block({marker.at.x - markerX, marker.at.x + markerX, marker.at.y - markerY,
                  marker.at.y + markerY});
  }
  const double gapX = 1.2 * sizes.perMmX();
  const double gapY = 1.2 * sizes.perMmY();
  const double h = sizes.halfHeight();

  for (const Outline& outline : plan.outlines) {
    const double x = outline.centre.x;
    const Span across = spanAt(outline.vertices, x);
    const std::vector<PlanXY> at = {
        {x, across.high + gapY + h}, {x, across.low - gapY - h}, {x, outline.centre.y}};
    std::vector<WorldBox> boxes;
    for (const PlanXY& p : at) boxes.push_back(sizes.boxAround(p.x, p.y, outline.label));
    const PlanXY& chosen = at[placer.place(boxes)];
    labelOnWhite(sizes, chosen.x, chosen.y, outline.label);
  }

  for (const PointMarker& marker : plan.markers) {
    const double w = sizes.halfWidth(marker.label);
    const double dx = markerX + gapX + w;
    const double dy = 0.9 * h;
    const double above = markerY + h + 0.6 * gapY;
    const double farther = above + 2.0 * h + 2.0 * gapY;
    const PlanXY p = marker.at;
    // Centred above or below reads best in a row of points, then the
    // corners, then the sides; in a crowd, a row farther out with a leader
    // line back to the point.
    const std::vector<PlanXY> at = {
        {p.x, p.y + above},   {p.x, p.y - above},   {p.x + dx, p.y + dy}, {p.x - dx, p.y + dy},
        {p.x + dx, p.y - dy}, {p.x - dx, p.y - dy}, {p.x + dx, p.y},      {p.x - dx, p.y},
        {p.x, p.y + farther}, {p.x, p.y - farther}};
    constexpr std::size_t kFirstFarther = 8;
    std::vector<WorldBox> boxes;
    for (const PlanXY& q : at) boxes.push_back(sizes.boxAround(q.x, q.y, marker.label));
    const std::size_t pick = placer.place(boxes);
    const PlanXY& chosen = at[pick];
    if (pick >= kFirstFarther) {
      const double end = chosen.y > p.y ? chosen.y - h : chosen.y + h;
      plcol0(kPenDarkGrey);
      plwidth(1.0);
      line(p, {p.x, end});
    }
    labelOnWhite(sizes, chosen.x, chosen.y, marker.label);
  }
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
  for (int c = 0; c < kCategories; ++c) {
    const auto category = static_cast<DistortionCategory>(c);
    texts.push_back(std::string(categoryName(category)) + " " +
                    kCategoryLimits[static_cast<std::size_t>(c)]);
    options.push_back(PL_LEGEND_LINE);
    lineColours.push_back(categoryPen(category));
    lineStyles.push_back(1);
    lineWidths.push_back(2.5);
  }
  std::vector<const char*> textPointers;
  for (const std::string& t : texts) textPointers.push_back(t.c_str());
  std::vector<PLINT> textColours(texts.size(), kPenBlack);
  const auto n = static_cast<PLINT>(texts.size());
  const PageBox& view = layout.view;
  const double x = layout.keysBelow ? at : view.x1 + 0.012;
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
  drawOutlines(plan);
  drawNeighbourLines(plan);
  drawMarkers(plan, sizes);
  drawLabels(plan, sizes, window);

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
    keys.push_back("Lines join each point to its 3 nearest, coloured by angular distortion");
  }
  double above = 0.9;
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    plmtex("t", above, 0.0, 0.0, key->c_str());
    above += 1.5;
  }
  // What is missing and why, on the plan itself, in its bottom left corner.
  plvpor(view.x0, view.x1, view.y0, view.y1);
  plwind(grid.x0, grid.xEnd(), grid.y0, grid.yEnd());
  plschr(0.0, kLabelScale);
  const WorldText noteSizes;
  double noteY = grid.y0 + noteSizes.halfHeight() + 2.0 * noteSizes.perMmY();
  for (const std::string& note : plan.notes) {
    labelOnWhite(noteSizes, grid.x0 + noteSizes.halfWidth(note) + 2.0 * noteSizes.perMmX(), noteY,
                 note);
    noteY += 2.6 * noteSizes.halfHeight();
  }

  const double next = plan.contours ? drawColourBar(plan, layout)
                                    : (layout.keysBelow ? layout.view.x0 : layout.view.y1);
  drawLegend(plan, layout, next);
}

}  // namespace fsa
