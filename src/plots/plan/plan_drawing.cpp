#include "plots/plan/plan_drawing.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <utility>

#include "input/deck_reader.hpp"
#include "plots/canvas/picture_text.hpp"
#include "stress/rectangle_position.hpp"

namespace fsa {

namespace {

constexpr int32_t kCircle = 2;
constexpr int32_t kPileEntry = 3;

}  // namespace

std::vector<Outline> loadOutlines(const ProblemData& data) {
  std::vector<Outline> outlines;
  int32_t pile = 0;
  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    const LoadedArea& area = data.areas[k];
    Outline outline;
    outline.entry = k;
    const double cx = area.centerX;
    const double cy = area.centerY;
    if (area.shape == kPileEntry) {
      outline.kind = OutlineKind::pileFooting;
      outline.label = "P" + std::to_string(++pile);
      const double a = 0.5 * static_cast<double>(area.xlen);
      const double b = 0.5 * static_cast<double>(area.ylen);
      outline.vertices = {{cx - a, cy - b}, {cx + a, cy - b}, {cx + a, cy + b}, {cx - a, cy + b}};
    } else {
      outline.label = displayText(area.id.view());
      if (outline.label.empty()) outline.label = "(" + std::to_string(k) + ")";
      if (area.shape == kCircle) {
        outline.kind = OutlineKind::circle;
        const double radius = 0.5 * static_cast<double>(area.xlen);
        for (int n = 0; n < kCircleVertices; ++n) {
          const double angle = 2.0 * std::numbers::pi * n / kCircleVertices;
          outline.vertices.push_back(
              {cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
      } else {
        // Any shape but a circle or a pile is computed as a rectangle (a
        // deck with another shape never gets this far).
        outline.kind = OutlineKind::rectangle;
        const RectangleCorners corners = rectangleCorners(area);
        for (int c = 1; c <= 4; ++c) outline.vertices.push_back({corners.x[c], corners.y[c]});
      }
    }
    outline.centre = {cx, cy};
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

PlanBox planCover(const ProblemData& data, const std::vector<Outline>& outlines) {
  bool any = false;
  PlanBox box;
  auto take = [&](double x, double y) {
    if (!any) {
      box = {x, x, y, y};
      any = true;
      return;
    }
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
  };
  for (const Outline& outline : outlines) {
    for (const PlanXY& v : outline.vertices) take(v.x, v.y);
  }
  for (int32_t p = 1; p <= data.control.pointCount; ++p) take(data.points[p].x, data.points[p].y);
  return box;
}

namespace {

/// The layer the grid's settlement is counted from, as the note says it.
std::string countedFrom(const ProblemData& data, int32_t gridLayer) {
  std::string from = "layer " + std::to_string(gridLayer);
  if (gridLayer != 1 && startSublayerFor(data, gridLayer) == 0) {
    from += " (not in the deck: the whole profile)";
  }
  return from;
}

/// The contour scale of the plan over `scaleValues` (the raster's values
/// and whatever else the colours must reach), and the notes on what is
/// left blank or why there are no contours.
void contourThePlan(PlanDrawing& plan, std::span<const float> scaleValues) {
  plan.blankNodes = 0;
  for (float v : plan.settlement) {
    if (!std::isfinite(v)) ++plan.blankNodes;
  }
  plan.contours = contourScale(scaleValues);
  if (plan.blankNodes > 0) {
    plan.notes.push_back(std::to_string(plan.blankNodes) +
                         " grid points without a finite settlement are left blank");
  }
  if (!plan.contours) {
    const auto finite = std::find_if(plan.settlement.begin(), plan.settlement.end(),
                                     [](float v) { return std::isfinite(v); });
    if (finite == plan.settlement.end()) {
      plan.notes.push_back("No grid point has a finite settlement: no contours");
    } else if (*finite == 0.0f) {
      plan.notes.push_back("No settlement anywhere on the grid: no contours");
    } else {
      plan.notes.push_back("The same settlement, " + settlementText(*finite) + " " +
                           plan.units.settlement + ", at every grid point: no contours");
    }
  }
}

}  // namespace

namespace {

std::vector<NeighbourLine> linesInDrawingOrder(const ProblemData& data,
                                               const std::vector<PointPair>& pairs) {
  std::vector<NeighbourLine> lines;
  for (const PointPair& pair : pairs) {
    const SettlementPoint& first = data.points[pair.first];
    const SettlementPoint& second = data.points[pair.second];
    lines.push_back({pair, {first.x, first.y}, {second.x, second.y}});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const NeighbourLine& a, const NeighbourLine& b) {
    return drawingRank(a.pair.category) < drawingRank(b.pair.category);
  });
  return lines;
}

}  // namespace

std::vector<NeighbourLine> neighbourLines(const ProblemData& data) {
  return linesInDrawingOrder(data, nearestNeighbourPairs(data, 3));
}

std::vector<NeighbourLine> neighbourLines(const ProblemData& data, const ProjectView& project) {
  std::vector<PointPair> pairs;
  for (const StructurePair& listed : project.pairs) {
    if (listed.neighbours) pairs.push_back(listed.pair);
  }
  return linesInDrawingOrder(data, pairs);
}

void applyProject(PlanDrawing& plan, const ProblemData& data, const ProjectView& project) {
  plan.neighbourLines = neighbourLines(data, project);
  if (project.namesStructures()) {
    // A long list of points would run off the page: the first few stand
    // for the rest.
    constexpr std::size_t kListed = 8;
    for (const Structure& structure : project.structures) {
      std::string key =
          displayText(structure.name) + (structure.positions.size() == 1 ? " (point" : " (points");
      for (std::size_t k = 0; k < structure.positions.size() && k < kListed; ++k) {
        key += (k == 0 ? " " : ", ") + std::to_string(data.points[structure.positions[k]].pointNo);
      }
      if (structure.positions.size() > kListed) {
        key += " and " + std::to_string(structure.positions.size() - kListed) + " more";
      }
      plan.structureKeys.push_back(key + ")");
    }
  }
  if (project.input == nullptr || !project.input->limits.total) return;
  const ProjectLimits& limits = project.input->limits;
  for (PointMarker& marker : plan.markers) {
    marker.overLimit = totalCheck(limits, marker.settlement) == LimitCheck::fail;
  }
  plan.limitKey = "Ringed points settle beyond the total limit, " + settlementText(*limits.total) +
                  " " + plan.units.settlement;
}

namespace {

/// The plan on `grid` but for what the contours decide: the scale, the
/// blank nodes, the notes and the grid note.
PlanDrawing uncontouredPlan(const ProblemData& data, const GridGeometry& grid,
                            std::vector<float> settlement, int32_t gridLayer) {
  PlanDrawing plan;
  plan.units = unitNamesFor(data.control.unitSystem);
  plan.title = displayText(data.control.title[0].view());
  plan.subtitle = displayText(data.control.title[1].view());
  plan.outlines = loadOutlines(data);
  plan.cover = planCover(data, plan.outlines);
  plan.grid = grid;
  plan.gridLayer = gridLayer;
  plan.settlement = std::move(settlement);

  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    PointMarker marker;
    marker.position = p;
    marker.pointNo = point.pointNo;
    marker.at = {point.x, point.y};
    marker.settlement = data.totalSettlement[p];
    // To the precision an engineer quotes a settlement; the tables keep
    // the report's three decimals.
    marker.label =
        std::to_string(point.pointNo) + ": " +
        (std::isfinite(marker.settlement) ? quotedSettlement(marker.settlement, plan.units)
                                          : settlementText(marker.settlement));
    plan.markers.push_back(std::move(marker));
  }
  plan.neighbourLines = neighbourLines(data);
  return plan;
}

}  // namespace

PlanDrawing planDrawing(const ProblemData& data, const GridGeometry& grid,
                        std::vector<float> settlement, int32_t gridLayer) {
  PlanDrawing plan = uncontouredPlan(data, grid, std::move(settlement), gridLayer);
  contourThePlan(plan, plan.settlement);
  plan.gridNote = "Contours from " + std::to_string(grid.nx) + " x " + std::to_string(grid.ny) +
                  " grid points at " + settlementText(grid.spacing) + " " + plan.units.length +
                  " spacing, settlement counted from " + countedFrom(data, gridLayer);
  return plan;
}

PlanDrawing planDrawing(const ProblemData& data, PlanField field, int32_t gridLayer) {
  PlanDrawing plan = uncontouredPlan(data, field.raster, std::move(field.settlement), gridLayer);
  plan.computedNodes = field.computed.size();
  // The colours reach every computed node in the frame and every deck
  // point, so that a point under a small footing is inside the scale.
  std::vector<float> scaleValues = plan.settlement;
  for (const ComputedNode& node : field.computed) {
    if (node.x >= field.frame.xmin && node.x <= field.frame.xmax && node.y >= field.frame.ymin &&
        node.y <= field.frame.ymax) {
      scaleValues.push_back(node.settlement);
    }
  }
  for (const PointMarker& marker : plan.markers) scaleValues.push_back(marker.settlement);
  contourThePlan(plan, scaleValues);
  plan.gridNote = "Contours from " + std::to_string(field.computed.size()) +
                  " computed points (cells down to " + settlementText(field.finestCell) + " " +
                  plan.units.length + "), settlement counted from " + countedFrom(data, gridLayer);
  if (!field.unresolvedLoads.empty()) {
    std::string names;
    // Two names keep the note within the plan's width; the count says the rest.
    constexpr std::size_t kNamed = 2;
    for (std::size_t k = 0; k < field.unresolvedLoads.size() && k < kNamed; ++k) {
      names += (k > 0 ? ", " : "") + field.unresolvedLoads[k];
    }
    if (field.unresolvedLoads.size() > kNamed) {
      names += " and " + std::to_string(field.unresolvedLoads.size() - kNamed) + " other loads";
    }
    plan.notes.push_back("Grid limit: contours coarse near " + names);
  }
  return plan;
}

std::vector<LoadFootprint> loadFootprints(const ProblemData& data,
                                          const std::vector<Outline>& outlines) {
  std::vector<LoadFootprint> footprints;
  for (const Outline& outline : outlines) {
    const LoadedArea& area = data.areas[outline.entry];
    LoadFootprint footprint;
    footprint.entry = outline.entry;
    footprint.label = outline.label;
    footprint.smallest =
        outline.kind == OutlineKind::circle
            ? static_cast<double>(area.xlen)
            : std::min(static_cast<double>(area.xlen), static_cast<double>(area.ylen));
    if (!(footprint.smallest > 0.0) || outline.vertices.empty()) continue;
    footprint.box = {outline.vertices[0].x, outline.vertices[0].x, outline.vertices[0].y,
                     outline.vertices[0].y};
    for (const PlanXY& v : outline.vertices) {
      footprint.box.xmin = std::min(footprint.box.xmin, v.x);
      footprint.box.xmax = std::max(footprint.box.xmax, v.x);
      footprint.box.ymin = std::min(footprint.box.ymin, v.y);
      footprint.box.ymax = std::max(footprint.box.ymax, v.y);
    }
    footprints.push_back(std::move(footprint));
  }
  return footprints;
}

PlanFieldRequest planFieldRequest(const ProblemData& data, int32_t rasterNodes) {
  const std::vector<Outline> outlines = loadOutlines(data);
  PlanFieldRequest request;
  request.cover = planCover(data, outlines);
  request.loads = loadFootprints(data, outlines);
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    request.pointTotals.push_back(data.totalSettlement[p]);
  }
  request.rasterNodes = rasterNodes;
  return request;
}

namespace {

struct Corner {
  PlanXY at;
  double value = 0.0;
};

/// Where the value reaches `level` on the edge from a to b, worked out from
/// the same end whichever way the edge is walked, so that two cells that
/// share the edge get the same point.
PlanXY crossing(const Corner& a, const Corner& b, double level) {
  const bool swap = b.at.x < a.at.x || (b.at.x == a.at.x && b.at.y < a.at.y);
  const Corner& p = swap ? b : a;
  const Corner& q = swap ? a : b;
  const double t = (level - p.value) / (q.value - p.value);
  return {p.at.x + t * (q.at.x - p.at.x), p.at.y + t * (q.at.y - p.at.y)};
}

bool same(PlanXY a, PlanXY b) {
  return a.x == b.x && a.y == b.y;
}

/// The part of a polygon where the value is on the kept side of `level`
/// (at or above it when `above`), with the crossing points interpolated
/// linearly along each edge.
std::vector<Corner> clipped(const std::vector<Corner>& polygon, double level, bool above) {
  std::vector<Corner> kept;
  auto inside = [&](const Corner& c) { return above ? c.value >= level : c.value <= level; };
  auto keep = [&](const Corner& c) {
    if (kept.empty() || !same(kept.back().at, c.at)) kept.push_back(c);
  };
  for (std::size_t n = 0; n < polygon.size(); ++n) {
    const Corner& a = polygon[n];
    const Corner& b = polygon[(n + 1) % polygon.size()];
    if (inside(a)) keep(a);
    if (inside(a) != inside(b)) keep({crossing(a, b, level), level});
  }
  while (kept.size() > 1 && same(kept.front().at, kept.back().at)) kept.pop_back();
  return kept;
}

/// Joins `next` to the polygon on its left when the two share a segment of
/// the vertical line x (both anticlockwise: `joined` goes up it, `next`
/// down). Returns false, leaving both, when they do not.
bool joinRight(std::vector<PlanXY>& joined, const std::vector<PlanXY>& next, double x) {
  const std::size_t n = joined.size();
  const std::size_t m = next.size();
  for (std::size_t k = 0; k < n; ++k) {
    const PlanXY& low = joined[k];
    const PlanXY& high = joined[(k + 1) % n];
    if (low.x != x || high.x != x || !(low.y < high.y)) continue;
    for (std::size_t q = 0; q < m; ++q) {
      if (!same(next[q], high) || !same(next[(q + 1) % m], low)) continue;
      // joined[0..k], next after `low` round to before `high`, joined[k+1..]
      std::vector<PlanXY> merged(joined.begin(),
                                 joined.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      for (std::size_t r = 2; r < m; ++r) merged.push_back(next[(q + r) % m]);
      merged.insert(merged.end(), joined.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                    joined.end());
      // Drop the points left in the middle of a straight edge.
      std::vector<PlanXY> kept;
      const std::size_t size = merged.size();
      for (std::size_t r = 0; r < size; ++r) {
        const PlanXY& before = merged[(r + size - 1) % size];
        const PlanXY& at = merged[r];
        const PlanXY& after = merged[(r + 1) % size];
        const bool flat =
            (before.y == at.y && at.y == after.y) || (before.x == at.x && at.x == after.x);
        if (!flat) kept.push_back(at);
      }
      joined = std::move(kept);
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

std::vector<std::vector<PlanXY>> bandPieces(const GridGeometry& grid, std::span<const float> field,
                                            double low, double high) {
  std::vector<std::vector<PlanXY>> pieces;
  for (int32_t j = 0; j + 1 < grid.ny; ++j) {
    // Along the row, each cell's part joins the part left of it where the
    // two share an edge, so that a row of the band is one polygon or a few.
    std::vector<PlanXY> joined;
    auto flush = [&] {
      if (joined.size() >= 3) pieces.push_back(std::move(joined));
      joined.clear();
    };
    for (int32_t i = 0; i + 1 < grid.nx; ++i) {
      const std::vector<Corner> cell = {
          {{grid.x(i), grid.y(j)}, field[grid.index(i, j)]},
          {{grid.x(i + 1), grid.y(j)}, field[grid.index(i + 1, j)]},
          {{grid.x(i + 1), grid.y(j + 1)}, field[grid.index(i + 1, j + 1)]},
          {{grid.x(i), grid.y(j + 1)}, field[grid.index(i, j + 1)]}};
      bool finite = true;
      for (const Corner& c : cell) finite = finite && std::isfinite(c.value);
      if (!finite) {
        flush();
        continue;
      }
      const std::vector<Corner> part = clipped(clipped(cell, low, true), high, false);
      if (part.size() < 3) {
        flush();
        continue;
      }
      std::vector<PlanXY> polygon;
      for (const Corner& c : part) polygon.push_back(c.at);
      if (joined.empty() || !joinRight(joined, polygon, grid.x(i))) {
        flush();
        joined = std::move(polygon);
      }
    }
    flush();
  }
  return pieces;
}

WorldBox LabelMetrics::boxAround(PlanXY at, const std::string& text) const {
  return textBox(at.x, at.y, text, charMm, marginMm, perMmX, perMmY);
}

std::string levelText(double level, double step) {
  const int decimals = std::clamp(-static_cast<int>(std::floor(std::log10(step) + 1e-9)), 0, 6);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, level);
  std::string shown = text;
  // No "-0" for a level that rounds to zero.
  if (shown.front() == '-' && shown.find_first_not_of("-0.") == std::string::npos)
    shown.erase(0, 1);
  return shown;
}

std::vector<std::array<PlanXY, 2>> contourSegments(const GridGeometry& grid,
                                                   std::span<const float> field, double level) {
  std::vector<std::array<PlanXY, 2>> segments;
  for (int32_t j = 0; j + 1 < grid.ny; ++j) {
    for (int32_t i = 0; i + 1 < grid.nx; ++i) {
      const std::array<Corner, 4> cell = {{
          {{grid.x(i), grid.y(j)}, field[grid.index(i, j)]},
          {{grid.x(i + 1), grid.y(j)}, field[grid.index(i + 1, j)]},
          {{grid.x(i + 1), grid.y(j + 1)}, field[grid.index(i + 1, j + 1)]},
          {{grid.x(i), grid.y(j + 1)}, field[grid.index(i, j + 1)]},
      }};
      std::vector<PlanXY> cuts;
      for (std::size_t e = 0; e < 4; ++e) {
        const Corner& a = cell[e];
        const Corner& b = cell[(e + 1) % 4];
        if (!std::isfinite(a.value) || !std::isfinite(b.value)) {
          cuts.clear();
          break;
        }
        if ((a.value < level) != (b.value < level)) cuts.push_back(crossing(a, b, level));
      }
      if (cuts.size() >= 2) segments.push_back({cuts[0], cuts[1]});
      if (cuts.size() == 4) segments.push_back({cuts[2], cuts[3]});
    }
  }
  return segments;
}

namespace {

/// Whether the segment from a to b passes through the box (Liang-Barsky).
bool crosses(const std::array<PlanXY, 2>& segment, const WorldBox& box) {
  const PlanXY a = segment[0];
  const double dx = segment[1].x - a.x;
  const double dy = segment[1].y - a.y;
  double t0 = 0.0;
  double t1 = 1.0;
  const std::array<double, 4> p = {-dx, dx, -dy, dy};
  const std::array<double, 4> q = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (std::size_t k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

/// The boxes, markers and leader lines placed so far.
class TextRoom {
 public:
  TextRoom(WorldBox window, double apartX, double apartY)
      : window_(window), apartX_(apartX), apartY_(apartY) {}

  void block(const WorldBox& box) { blocked_.push_back(box); }
  void take(const WorldBox& box) { taken_.push_back(box); }
  void lead(const std::array<PlanXY, 2>& line) { leaders_.push_back(line); }

  /// Whether a box is inside the window and clear of everything placed,
  /// labels by a little more, so that two side by side do not read as one.
  bool free(const WorldBox& box) const {
    if (!box.inside(window_)) return false;
    const WorldBox apart{box.x0 - apartX_, box.x1 + apartX_, box.y0 - apartY_, box.y1 + apartY_};
    for (const WorldBox& other : blocked_) {
      if (box.overlaps(other)) return false;
    }
    for (const WorldBox& other : taken_) {
      if (apart.overlaps(other)) return false;
    }
    for (const auto& line : leaders_) {
      if (crosses(line, box)) return false;
    }
    return true;
  }

  /// Whether a leader line would pass through a label or a marker other
  /// than those at its ends (`own`, the marker it starts from).
  bool clearLine(const std::array<PlanXY, 2>& line, const WorldBox& own) const {
    for (const WorldBox& other : taken_) {
      if (crosses(line, other)) return false;
    }
    for (const WorldBox& other : blocked_) {
      if (other.x0 == own.x0 && other.y0 == own.y0) continue;
      if (crosses(line, other)) return false;
    }
    return true;
  }

 private:
  WorldBox window_;
  double apartX_;
  double apartY_;
  std::vector<WorldBox> blocked_;
  std::vector<WorldBox> taken_;
  std::vector<std::array<PlanXY, 2>> leaders_;
};

}  // namespace

PlanLabels planLabels(const PlanDrawing& plan, const LabelMetrics& metrics,
                      const WorldBox& window) {
  PlanLabels labels;
  const double mx = metrics.perMmX;
  const double my = metrics.perMmY;
  TextRoom room(window, 1.5 * mx, 0.5 * my);
  std::vector<WorldBox> markerBoxes;
  for (const PointMarker& marker : plan.markers) {
    const WorldBox box{marker.at.x - metrics.markerMm * mx, marker.at.x + metrics.markerMm * mx,
                       marker.at.y - metrics.markerMm * my, marker.at.y + metrics.markerMm * my};
    markerBoxes.push_back(box);
    room.block(box);
  }

  const WorldBox probe = metrics.boxAround({0.0, 0.0}, "");
  const double h = probe.y1;
  // The notes, one above the other from the bottom left corner.
  double noteY = window.y0 + h + 2.0 * my;
  for (const std::string& note : plan.notes) {
    const double w = metrics.boxAround({0.0, 0.0}, note).x1;
    const PlanXY at{window.x0 + w + 2.0 * mx, noteY};
    const WorldBox box = metrics.boxAround(at, note);
    room.take(box);
    labels.notes.push_back({note, at, box});
    noteY += 2.6 * h;
  }

  // Points: next to the marker in eight places, then farther out ring by
  // ring with a leader line. Every point tries a ring before any tries the
  // next, so that the near places go to the points that can have them.
  constexpr int kRings = 6;
  std::vector<bool> labelled(plan.markers.size(), false);
  for (int ring = 0; ring < kRings; ++ring) {
    for (std::size_t m = 0; m < plan.markers.size(); ++m) {
      if (labelled[m]) continue;
      const PointMarker& marker = plan.markers[m];
      const PlanXY p = marker.at;
      const double w = metrics.boxAround({0.0, 0.0}, marker.label).x1;
      const double reachX = metrics.markerMm * mx + (0.6 + 7.0 * ring) * mx + w;
      const double reachY = metrics.markerMm * my + (0.4 + 5.0 * ring) * my + h;
      const std::array<PlanXY, 8> slots = {{{p.x, p.y + reachY},
                                            {p.x, p.y - reachY},
                                            {p.x + reachX, p.y},
                                            {p.x - reachX, p.y},
                                            {p.x + reachX, p.y + reachY},
                                            {p.x - reachX, p.y + reachY},
                                            {p.x + reachX, p.y - reachY},
                                            {p.x - reachX, p.y - reachY}}};
      for (const PlanXY& at : slots) {
        const WorldBox box = metrics.boxAround(at, marker.label);
        if (!room.free(box)) continue;
        std::array<PlanXY, 2> leader{};
        if (ring > 0) {
          // From the marker to the box's nearest edge.
          leader = {p, {std::clamp(p.x, box.x0, box.x1), std::clamp(p.y, box.y0, box.y1)}};
          if (!room.clearLine(leader, markerBoxes[m])) continue;
        }
        room.take(box);
        if (ring > 0) {
          room.lead(leader);
          labels.leaders.push_back(leader);
        }
        labels.points.push_back({marker.label, at, box});
        labelled[m] = true;
        break;
      }
    }
  }
  for (std::size_t m = 0; m < plan.markers.size(); ++m) {
    if (!labelled[m]) labels.unlabelled.push_back(plan.markers[m].label);
  }

  // Areas: above the outline, below it, at its centre, right or left of it.
  for (const Outline& outline : plan.outlines) {
    double top = outline.vertices.empty() ? outline.centre.y : outline.vertices[0].y;
    double bottom = top;
    double left = outline.vertices.empty() ? outline.centre.x : outline.vertices[0].x;
    double right = left;
    for (const PlanXY& v : outline.vertices) {
      top = std::max(top, v.y);
      bottom = std::min(bottom, v.y);
      left = std::min(left, v.x);
      right = std::max(right, v.x);
    }
    const double w = metrics.boxAround({0.0, 0.0}, outline.label).x1;
    const std::array<PlanXY, 5> slots = {{{outline.centre.x, top + 1.0 * my + h},
                                          {outline.centre.x, bottom - 1.0 * my - h},
                                          outline.centre,
                                          {right + 1.0 * mx + w, outline.centre.y},
                                          {left - 1.0 * mx - w, outline.centre.y}}};
    bool placed = false;
    for (const PlanXY& at : slots) {
      const WorldBox box = metrics.boxAround(at, outline.label);
      if (!room.free(box)) continue;
      room.take(box);
      labels.areas.push_back({outline.label, at, box});
      placed = true;
      break;
    }
    if (!placed) {
      (outline.kind == OutlineKind::pileFooting ? labels.unlabelledPiles : labels.unlabelledAreas)
          .push_back(outline.label);
    }
  }

  // Contours: a few labels along each line, at least 40 mm apart.
  if (plan.contours) {
    constexpr int kPerLevel = 4;
    const double apartMm = 40.0;
    for (double level : plan.contours->lineLevels) {
      const std::string text = levelText(level, plan.contours->step);
      std::vector<PlanXY> placedHere;
      const auto segments = contourSegments(plan.grid, plan.settlement, level);
      // Every few cells along the raster, so that the labels spread.
      const std::size_t stride = std::max<std::size_t>(1, segments.size() / 24);
      for (std::size_t s = 0; s < segments.size() && placedHere.size() < kPerLevel; s += stride) {
        const PlanXY at{0.5 * (segments[s][0].x + segments[s][1].x),
                        0.5 * (segments[s][0].y + segments[s][1].y)};
        bool near = false;
        for (const PlanXY& other : placedHere) {
          near = near || std::hypot((at.x - other.x) / mx, (at.y - other.y) / my) < apartMm;
        }
        if (near) continue;
        const WorldBox box = metrics.boxAround(at, text);
        if (!room.free(box)) continue;
        room.take(box);
        labels.contours.push_back({text, at, box});
        placedHere.push_back(at);
      }
    }
  }
  return labels;
}

std::string unlabelledHeading(const PlanLabels& labels, const char* settlementUnit) {
  std::vector<std::string> kinds;
  if (!labels.unlabelled.empty()) {
    kinds.push_back(std::string("points (number: total settlement (") + settlementUnit + "))");
  }
  if (!labels.unlabelledAreas.empty()) kinds.emplace_back("areas");
  if (!labels.unlabelledPiles.empty()) kinds.emplace_back("pile footings");
  const std::string missing = "not labelled on the plan for want of room";
  if (kinds.empty()) return "";
  if (kinds.size() == 1) {
    // "Points not labelled ... (number: ...):", "Areas not labelled ...:".
    std::string kind = kinds.front();
    kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    const std::size_t bracket = kind.find(" (");
    if (bracket == std::string::npos) return kind + " " + missing + ":";
    return kind.substr(0, bracket) + " " + missing + kind.substr(bracket) + ":";
  }
  std::string heading = "Not labelled on the plan for want of room: ";
  for (std::size_t k = 0; k < kinds.size(); ++k) heading += (k > 0 ? ", then " : "") + kinds[k];
  return heading + ":";
}

std::vector<std::string> unlabelledEntries(const PlanLabels& labels) {
  std::vector<std::string> entries = labels.unlabelled;
  for (const std::string& area : labels.unlabelledAreas) entries.push_back("area " + area);
  for (const std::string& pile : labels.unlabelledPiles) entries.push_back("pile footing " + pile);
  return entries;
}

}  // namespace fsa
